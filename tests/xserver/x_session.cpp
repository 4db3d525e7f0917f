#include "xserver/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace plenvu {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartLimit = std::chrono::seconds(20);

// Runs `argv` in a child that is killed when this process ends, however it ends.
// `keep_fd` stays open across exec (for -displayfd); the child's output goes to `log`.
// Everything the child needs is made before fork: between fork and exec it only
// makes system calls, since another thread may have held the allocator's lock.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log, int keep_fd = -1) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // the parent died before prctl
  const int null = ::open("/dev/null", O_RDONLY);
  const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(null, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
  // Every other descriptor of the test process, however many it has open.
  if (keep_fd > 3) ::close_range(3, unsigned(keep_fd) - 1, 0);
  ::close_range(unsigned(std::max(keep_fd, 2)) + 1, ~0u, 0);
  ::execvp(args[0], args.data());
  ::_exit(127);
}

bool Exited(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, WNOHANG) == pid;
}

void End(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto limit = Clock::now() + std::chrono::seconds(3);
  while (!Exited(pid)) {
    if (Clock::now() > limit) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
}

xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(r);
  return atom;
}

bool HasProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property) {
  xcb_get_property_reply_t* p =
      xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr);
  const bool has = p && p->type != XCB_ATOM_NONE;
  std::free(p);
  return has;
}

// True once the window manager manages new windows: a window of our own,
// mapped, gets its WM_STATE. (openbox announces itself on the root window
// before its start-up is over, and a window mapped during that start-up may
// never be managed.)
bool WindowManagerManaging(const std::string& display) {
  xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
  bool managing = false;
  if (!xcb_connection_has_error(c)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (HasProperty(c, screen->root, Intern(c, "_NET_SUPPORTING_WM_CHECK"))) {
      const xcb_window_t w = xcb_generate_id(c);
      xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 10, 10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                        screen->root_visual, 0, nullptr);
      xcb_map_window(c, w);
      xcb_flush(c);
      const xcb_atom_t wm_state = Intern(c, "WM_STATE");
      const auto limit = Clock::now() + std::chrono::seconds(1);
      while (!(managing = HasProperty(c, w, wm_state)) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      xcb_destroy_window(c, w);
      xcb_flush(c);
    }
  }
  xcb_disconnect(c);
  return managing;
}

std::string Tail(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

}  // namespace

XSession::XSession(int width, int height) {
  home_ = std::filesystem::temp_directory_path() / ("plenvu-xsession-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home_);
  try {
    StartServer(width, height);
    StartWindowManager();
  } catch (...) {
    Stop();
    throw;
  }
}

XSession::~XSession() { Stop(); }

void XSession::StartServer(int width, int height) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  // The server picks a free display and writes its number: parallel runs never
  // clash. Without -noreset it would restart whenever its last client leaves,
  // and a client connecting meanwhile (openbox, at start) would be refused.
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                   std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp", "-noreset"},
                  (home_ / "xvfb.log").string(), fds[1]);
  ::close(fds[1]);
  std::string number;
  const auto limit = Clock::now() + kStartLimit;
  while (number.empty() || number.back() != '\n') {
    pollfd p{fds[0], POLLIN, 0};
    const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count());
    char ch = 0;
    if (left <= 0 || ::poll(&p, 1, left) <= 0 || ::read(fds[0], &ch, 1) != 1) break;
    number += ch;
  }
  ::close(fds[0]);
  if (number.empty() || number.back() != '\n')
    throw std::runtime_error("Xvfb did not start (is xvfb installed?): " + Tail(home_ / "xvfb.log"));
  number.pop_back();
  display_ = ":" + number;
}

void XSession::StartWindowManager() {
  const std::string home = home_.string();
  windowManager_ = Spawn({"env", "DISPLAY=" + display_, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                          "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data", "openbox",
                          "--sm-disable"},
                         (home_ / "openbox.log").string());
  const auto limit = Clock::now() + kStartLimit;
  while (!WindowManagerManaging(display_)) {
    if (Exited(windowManager_)) {
      windowManager_ = -1;
      throw std::runtime_error("openbox ended at start (is openbox installed?): " + Tail(home_ / "openbox.log") +
                               " Xvfb " + display_ + ": " + Tail(home_ / "xvfb.log"));
    }
    if (Clock::now() > limit) throw std::runtime_error("openbox did not start");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void XSession::Stop() {
  End(windowManager_);
  End(server_);
  std::error_code ec;
  if (!home_.empty()) std::filesystem::remove_all(home_, ec);
}

}  // namespace plenvu

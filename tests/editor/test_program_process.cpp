#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "framework/settings/props.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program itself, started as a desktop starts it: its own process, the
// user's folders under a home of its own, no screen (offscreen).
class ProgramProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("plenvu-process-" + std::to_string(::getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_ / "photos");
    fs::copy_file(std::string(PLENVU_TEST_DATA) + "/jolla.jpg", home_ / "photos/jolla.jpg");
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(home_);
  }

  fs::path SettingsPath() const { return home_ / ".config/Mirvane/plenvu/plenvu.props"; }

  void Start(const fs::path& photo) {
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      ::setenv("HOME", home_.c_str(), 1);
      for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
        ::unsetenv(name);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      if (photo.empty())
        ::execl(PLENVU_BINARY, PLENVU_BINARY, static_cast<char*>(nullptr));
      else
        ::execl(PLENVU_BINARY, PLENVU_BINARY, photo.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  // True once the program handles `number` itself; false after `limit`.
  bool Catches(int number, std::chrono::seconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
      for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0 && (std::stoull(line.substr(7), nullptr, 16) >> (number - 1) & 1)) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // The exit status, or -1 when the program has not ended within `limit`.
  int WaitForEnd(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      std::this_thread::sleep_for(50ms);
    }
    return -1;
  }

  void ShowsItsErrorAndEndsOnLogOut(const std::string& name);

  fs::path home_;
  pid_t pid_ = -1;
};

// Log-out, shutdown and a closed terminal end the program as a close does:
// the settings it keeps on closing are written, over what another copy wrote
// meanwhile (a recorded macro, the author), without a question and without
// saving the photo. Before a photo is chosen (the open dialog is up) there is
// no window whose settings could be kept, and the program ends all the same.
TEST_F(ProgramProcess, TerminationWritesTheSettingsAndKeepsAnotherCopysKeys) {
  struct Case {
    int number;
    bool photo;
  } cases[] = {{SIGTERM, true}, {SIGHUP, true}, {SIGTERM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(::strsignal(c.number)) + (c.photo ? ", photo open" : ", open dialog up"));
    fs::remove_all(home_ / ".config");
    Start(c.photo ? home_ / "photos/jolla.jpg" : fs::path());
    // The settings are read by then; without a handler the signal is sent all the same.
    EXPECT_TRUE(Catches(c.number, 30s));
    fs::create_directories(SettingsPath().parent_path());
    StringToFile("_Z=B=120;\rArtist=Anna\r", SettingsPath().string());
    ASSERT_EQ(::kill(pid_, c.number), 0);
    const int status = WaitForEnd(60s);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    TProps written;
    if (fs::exists(SettingsPath())) written.SetText(DecodeSettingsFile(FileToString(SettingsPath().string())));
    EXPECT_EQ(written.GetValue("screen"), c.photo ? "0" : "");
    EXPECT_EQ(written.GetValue("resize") != "", c.photo);
    EXPECT_EQ(written.GetValue("_Z"), "B=120;");
    EXPECT_EQ(written.GetValue("Artist"), "Anna");
    std::set<std::string> photos;
    for (const auto& entry : fs::directory_iterator(home_ / "photos")) photos.insert(entry.path().filename());
    EXPECT_EQ(photos, (std::set<std::string>{"jolla.jpg"}));
  }
}

// However the program runs (here from the build folder, as run.sh starts it)
// its log goes to the user's state folder and its macro folder is made in the
// user's data folder; nothing is written beside the program. A missing photo,
// or one cut short (decoded while the program starts), is logged before its
// error box, which then waits for the user until log-out.
TEST_F(ProgramProcess, TheLogAndTheMacroFolderLiveWithTheUser) {
  const std::string photo = FileToString((home_ / "photos/jolla.jpg").string());
  StringToFile(photo.substr(0, photo.size() / 3), (home_ / "photos/obciety.jpg").string());
  for (const char* name : {"brak.jpg", "obciety.jpg"}) {
    SCOPED_TRACE(name);
    fs::remove_all(home_ / ".local");
    ShowsItsErrorAndEndsOnLogOut(name);
  }
}

void ProgramProcess::ShowsItsErrorAndEndsOnLogOut(const std::string& name) {
  const fs::path program_folder = fs::path(PLENVU_BINARY).parent_path();
  const auto logs_beside_program = [&] {
    std::set<std::string> logs;
    for (const auto& entry : fs::directory_iterator(program_folder))
      if (entry.path().extension() == ".log") logs.insert(entry.path().filename());
    return logs;
  };
  const std::set<std::string> before = logs_beside_program();
  Start(home_ / "photos" / name);
  const fs::path state = home_ / ".local/state/Mirvane/plenvu";
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && (!fs::is_directory(state) || fs::is_empty(state)))
    std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(Catches(SIGTERM, 30s));
  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  ASSERT_NE(WaitForEnd(60s), -1) << "the program did not end";

  ASSERT_TRUE(fs::is_directory(state));
  std::string log;
  for (const auto& entry : fs::directory_iterator(state)) log += FileToString(entry.path().string());
  EXPECT_NE(log.find(name), std::string::npos) << log;
  EXPECT_TRUE(fs::is_directory(home_ / ".local/share/Mirvane/plenvu"));
  EXPECT_EQ(logs_beside_program(), before);
}

}  // namespace
}  // namespace plenvu

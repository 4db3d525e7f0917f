#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace plenvu {

// A private X server (Xvfb, on whatever display number is free) with the
// openbox window manager on it, for the life of the object. Both die with the
// test process even when it crashes or is killed, so a failing run leaves
// nothing behind. Throws std::runtime_error when either cannot start.
class XSession {
 public:
  XSession(int width, int height);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // ":N", for DISPLAY.
  const std::string& Display() const { return display_; }

 private:
  void StartServer(int width, int height);
  void StartWindowManager();
  void Stop();

  pid_t server_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
  std::filesystem::path home_;  // the servers' logs, openbox's settings and cache; thrown away
};

}  // namespace plenvu

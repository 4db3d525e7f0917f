/*
 * Gives the macro tests a main window that counts its renders, plus a fixture that builds a fresh
 * install tree under the temporary folder for each test. SetUp registers that tree as the install
 * and sets folder_ to its user macro folder. Open then builds the window on a test photo with one
 * fixed monitor. Tool and Stored reach the window's macro tool and the stored macro text, so they
 * need a window that Open has built.
 */
#pragma once

#include <gtest/gtest.h>

#include <QFileDialog>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/settings/install.h"

namespace plenvu {

// The main window, counting the renders that reach the view.
class CountingForm : public TForm1 {
 public:
  using TForm1::TForm1;
  // Each call adds one to renders before the window handles it, so a test can zero renders and
  // count what one replay causes.
  void Changed() override {
    ++renders;
    TForm1::Changed();
  }
  int renders = 0;
};

// A fresh settings store and macro folder for each test.
class MacroWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // The process id keeps separate test processes apart, and remove_all clears whatever an
    // earlier run left behind.
    root_ = fs::temp_directory_path() / ("plenvu-macro-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    InstallIn(root_);
    FlashWaitScale() = 0;
    folder_ = (root_ / "share/Mirvane/plenvu").string() + "/";
  }
  void TearDown() override {
    // The window goes first, while the tree it was opened in still exists.
    form_.reset();
    std::filesystem::remove_all(root_);
  }

  CountingForm& Open() {
    StartupOptions o;
    o.photoPath = std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg";
    o.monitors = {{0, 0, 1920, 1200}};
    o.frameHeight = 30;
    // If a window is already open, it is destroyed only after the new one is built, which lets a
    // test call Open twice to act out a restart.
    form_ = std::make_unique<CountingForm>(o);
    return *form_;
  }
  // The program in bin/, the user's folders beside it.
  static void InstallIn(const std::filesystem::path& root) {
    InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "1.0.0.0", (root / "share").string(),
                 (root / "state").string());
  }
  MacroTool& Tool() { return *form_->Macros; }
  // The macro text lives in the settings under the key "_Z".
  std::string Stored() const { return Settings().GetValue("_Z"); }

  ScopedScriptedDialogs script_;
  std::filesystem::path root_;
  std::string folder_;
  std::unique_ptr<CountingForm> form_;
};

}  // namespace plenvu

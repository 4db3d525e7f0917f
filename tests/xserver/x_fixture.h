#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/main_window.h"
#include "framework/settings/install.h"
#include "xserver/x_probe.h"

namespace plenvu {

// Windows under the real X server and window manager: private settings, the
// probe, and waits for what the window manager does in its own time.
class RealWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("plenvu-x-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "bin");
    InstallSetup((root_ / "bin/plenvu").string(), (root_ / "config").string(), "1.0.0.0");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Waits, serving Qt's events, until `done` holds; false when it never did.
  static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 10000); }

  static std::string Data(const char* name) { return std::string(PLENVU_TEST_DATA) + "/" + name; }

  // The program's main window on a photo, shown and laid out by the window
  // manager, and placed: the program centres it again once framed, so a test
  // that read or moved it before would race with that move.
  std::unique_ptr<TForm1> OpenMainWindow() {
    StartupOptions o;
    o.photoPath = Data("DSCN0010.jpg");
    auto form = std::make_unique<TForm1>(o);
    form->show();
    const bool up = WaitFor([&] { return Shown(*form) && Shown(*form->TformN); });
    EXPECT_TRUE(up) << "the main window and its frame window never both came up";
    // Its own test says so when it never gets there.
    WaitFor([&] { return form->frameGeometry() == x.FrameRect(XProbe::Id(*form)) && CentredOnScreen(*form); });
    return form;
  }

  // The window's frame, as the server has it, centred on the screen to a pixel.
  bool CentredOnScreen(const QWidget& window) {
    const QPoint off = x.FrameRect(XProbe::Id(window)).center() - x.FrameRect(x.Root()).center();
    return std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
  }

  // Normal state and mapped, as the window manager and the server see it.
  bool Shown(const QWidget& w) { return x.WmState(XProbe::Id(w)) == 1 && x.Viewable(XProbe::Id(w)); }

  // Keeps a picture of what the X server shows when PLENVU_SHOTS names a folder.
  static void Shot(const std::string& name, const QImage& image) {
    if (const char* dir = std::getenv("PLENVU_SHOTS")) image.save(QString::fromStdString(std::string(dir) + "/" + name + ".png"));
  }

  XProbe x;
  std::filesystem::path root_;
};

}  // namespace plenvu

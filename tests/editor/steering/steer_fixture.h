#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "editor/steering/image_view.h"
#include "editor/main_window.h"
#include "editor/steering/steering.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/settings/install.h"

namespace plenvu {

// The main window on the test photo (640 x 480, previewed 1:1) in a settings
// folder of its own; dialogs are answered by the script.
class SteerWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("plenvu-steer-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "bin");
    InstallSetup((dir_ / "bin/plenvu").string(), (dir_ / "config").string(), "2.1.0.0");
    photo_ = (dir_ / "photo.jpg").string();
    std::filesystem::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", photo_);
    FlashWaitScale() = 0;
  }
  void TearDown() override {
    form_.reset();
    std::filesystem::remove_all(dir_);
  }

  TForm1& Open() {
    StartupOptions o;
    o.photoPath = photo_;
    o.monitors = {{0, 0, 1920, 1200}};
    o.frameHeight = 30;
    form_ = std::make_unique<TForm1>(o);
    // Key passes back to back: the tests count them, not time them.
    form_->Steer->KeyRepeatDelayMs = form_->Steer->KeyRepeatIntervalMs = 0;
    return *form_;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // A mouse event sent straight to a widget, at a point of its own.
  static void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                    Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
  }
  // A press at `from`, one move to `to` and the release there; a click.
  static void DragOn(QWidget* w, QPoint from, QPoint to) {
    Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }
  static void ClickOn(QWidget* w, QPoint at, Qt::MouseButton b) {
    Mouse(w, QEvent::MouseButtonPress, at, b, b);
    Mouse(w, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
  }
  void Hover(QPoint at) { Mouse(form_->Dst, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
  void Press(QPoint at, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(form_->Dst, QEvent::MouseButtonPress, at, b, b, mods);
  }
  void DragTo(QPoint at) { Mouse(form_->Dst, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
  void Release(QPoint at, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(form_->Dst, QEvent::MouseButtonRelease, at, b, Qt::NoButton);
  }

  void PostKey(QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, bool repeat = false,
               const QString& text = {}) {
    QCoreApplication::postEvent(form_.get(), new QKeyEvent(type, key, mods, text, repeat));
  }
  void SendKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(form_.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(form_.get(), &release);
  }
  // Holds an arrow key for `passes` passes of the key loop, then releases it.
  int HoldKey(int key, int passes, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    int seen = 0;
    form_->Steer->OnKeyStep = [&] {
      if (++seen == passes) PostKey(QEvent::KeyRelease, key, mods);
    };
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(form_.get(), &press);
    form_->Steer->OnKeyStep = nullptr;
    return seen;
  }

  std::filesystem::path dir_;
  std::string photo_;
  std::unique_ptr<TForm1> form_;
};

}  // namespace plenvu

// What the preview shows is what is saved: random user actions on a small
// photo, each followed by a comparison of the view with a preview rendered
// from scratch for the same state, and at the end a comparison with the
// full-resolution render. A failure prints the seed and the actions that led
// to it; PLENVU_PREVIEW_SEED replays another seed, PLENVU_PREVIEW_ACTIONS
// sets how many actions run.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <omp.h>
#include <unistd.h>

#include "editor/image_io/image_files.h"
#include "editor/macros/macro_table.h"
#include "editor/macros/macro_text.h"
#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "editor/steering/frame_setters.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/steering/steering.h"
#include "editor/tools/sky_panels.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/tool_column.h"
#include "editor/tools/tool_table.h"
#include "editor/tools/white_balance_panel.h"
#include "engine/colour/white_balance.h"
#include "engine/resample.h"
#include "framework/dialogs/window_place.h"
#include "framework/controls/props_check_box.h"
#include "framework/controls/setter.h"
#include "framework/controls/setter_v.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/dialogs/flash_message.h"
#include "framework/notify_event.h"
#include "framework/settings/install.h"
#include "framework/text/text_utils.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

namespace fs = std::filesystem;

// A narrow strip of a real photo, previewed 1:1: the view and the saved
// picture compare pixel by pixel, and a render takes a few milliseconds.
constexpr int kPhotoWidth = 16, kPhotoHeight = 430;
constexpr int kActions = 300;
constexpr unsigned kSeed = 20261212;
const MonitorRect kMonitor{0, 0, 1920, 1200};

// --- renders made aside, from nothing but the window's state -----------------------

class AsideHost : public EngineHost {
 public:
  explicit AsideHost(TForm1& form) : form_(form) {}
  bool LoadSkyPicture(const std::string& path, Bitmap32& out) override { return form_.LoadSkyPicture(path, out); }

 private:
  TForm1& form_;
};

// A fresh engine, fresh planes and work bitmaps and a preview source made again
// from the photo, with the window's values, controls and frame.
class Aside {
 public:
  explicit Aside(TForm1& f)
      : host_(f), engine_(&host_), geometry_(f.Geometry), frame_(f.Frame), pipe_(engine_, geometry_, frame_, bitmaps_) {
    engine_.Params = f.engine.Params;
    engine_.WbGainR = f.engine.WbGainR;
    engine_.WbGainG = f.engine.WbGainG;
    engine_.WbGainB = f.engine.WbGainB;
    engine_.Controls = f.engine.Controls;
    engine_.SkyImage = f.engine.SkyImage;
    geometry_.FRenderLock = false;
    geometry_.FFullResolution = false;
    geometry_.ResetOvershoot();
    const int w = geometry_.PreviewWidth, h = geometry_.PreviewHeight;
    bitmaps_.PreviewSource = ScaleAreaAverage(f.FFullSource, w, h);
    for (Bitmap32* b : {&bitmaps_.WorkA, &bitmaps_.WorkB, &bitmaps_.WorkC}) b->SetSize(w, h);
  }

  // The whole preview: geometry, then the tone stages.
  Bitmap32 Preview() {
    pipe_.RenderPreviewFull();
    return bitmaps_.Display;
  }
  // The geometry alone, which the tone controls build on, as Preview left it.
  const Bitmap32& GeometryShown() const { return pipe_.CurrentBitmap(); }
  // What the point white balance measures: the source stage's plane of the
  // geometry without the gains, which this render then has no more.
  const TmatrixRGB& GainFreePlane() {
    pipe_.ApplyGeometryStage();
    engine_.WbGainR = engine_.WbGainG = engine_.WbGainB = 1.0f;
    engine_.ApplySourceStage(pipe_.CurrentBitmap());
    return engine_.SourceRgb;
  }

 private:
  AsideHost host_;
  Engine engine_;
  GeometryContext geometry_;
  ProjectionFrame frame_;
  PreviewBitmaps bitmaps_;
  PreviewPipeline pipe_;
};

// The largest channel difference and how many pixels differ at all.
struct Difference {
  int largest = 0;
  int pixels = 0;
};
Difference Compare(const Bitmap32& a, const Bitmap32& b) {
  Difference d;
  if (a.Width() != b.Width() || a.Height() != b.Height()) return {256, -1};
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const Color32 p = a.Pixel(x, y), q = b.Pixel(x, y);
      int most = 0;
      for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int((p >> shift) & 255) - int((q >> shift) & 255)));
      d.largest = std::max(d.largest, most);
      d.pixels += most > 0;
    }
  return d;
}

std::string Describe(const Difference& d) {
  if (d.pixels < 0) return "of another size";
  return std::to_string(d.pixels) + " pixels off, by up to " + std::to_string(d.largest) + " levels";
}

// --- input as the user gives it ------------------------------------------------------

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, at, button, button);
  Mouse(w, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}
// A press, `moves` moves in even steps and the release.
void Drag(QWidget* w, QPoint from, QPoint to, int moves = 2) {
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= moves; ++i) Mouse(w, QEvent::MouseMove, from + (to - from) * i / moves, Qt::NoButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
void Wheel(QWidget* w, int delta) {
  const QPoint at(4, 40);
  QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(w, &e);
}
void SendKey(TForm1& form, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&form, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&form, &release);
}
// An arrow key held for `passes` passes of the key loop.
void HoldKey(TForm1& form, int key, int passes, Qt::KeyboardModifiers mods) {
  int seen = 0;
  form.Steer->OnKeyStep = [&] {
    if (++seen == passes) QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyRelease, key, mods));
  };
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(&form, &press);
  form.Steer->OnKeyStep = nullptr;
}

// --- the test window -----------------------------------------------------------

class PreviewStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window is never shown: it is centred for the frame of whatever
    // window an earlier test of this process showed, which the checks of
    // its centring know nothing of.
    ForgetSeenFrames();
    dir_ = fs::temp_directory_path() / ("plenvu-preview-state-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    InstallSetup((dir_ / "bin/plenvu").string(), (dir_ / "config").string(), "2.1.0.0");
    // The houses and trees at the photo's left edge: white walls that the sky
    // step takes for sky, greens, shadows.
    const Bitmap32 photo = LoadImageFile(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg");
    Bitmap32 strip(kPhotoWidth, kPhotoHeight);
    for (int y = 0; y < kPhotoHeight; ++y)
      for (int x = 0; x < kPhotoWidth; ++x) strip.SetPixel(x, y, photo.Pixel(x + 16, y + 20));
    photo_ = (dir_ / "strip.png").string();
    SaveImageFile(photo_, strip);
    sky_ = (dir_ / "sky.jpg").string();
    fs::copy_file(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg", sky_);
    FlashWaitScale() = 0;
  }
  void TearDown() override {
    form_.reset();
    fs::remove_all(dir_);
  }

  TForm1& Open() {
    StartupOptions o;
    o.photoPath = photo_;
    o.monitors = {kMonitor};
    o.frameHeight = 30;
    form_ = std::make_unique<TForm1>(o);
    form_->Steer->KeyRepeatDelayMs = form_->Steer->KeyRepeatIntervalMs = 0;
    return *form_;
  }

  fs::path dir_;
  std::string photo_, sky_;
  std::unique_ptr<TForm1> form_;
};

// --- the random user --------------------------------------------------------------

// Everything a user can do here, chosen by a fixed generator; each action
// knows its own text for the failure report and the promises it keeps.
class RandomUser {
 public:
  RandomUser(TForm1& form, ScriptedDialogs& script, std::string skyPicture, unsigned seed)
      : f_(form), script_(script), sky_(std::move(skyPicture)), rng_(seed) {
    for (const SetterSpec& s : SetterTable())
      if (!s.hidden && std::string_view(s.panel) != kDeveloperPanel && std::string_view(s.name) != "Setter2")
        setters_.push_back({s.name, s.panel});
    for (const FrameSetterSpec& s : FrameSetterTable()) setters_.push_back({s.name, "PanelProj"});
    for (const SliderSpec& s : SliderTable()) sliders_.push_back({s.name, s.panel});
    for (const ModeGroupSpec& g : ModeGroupTable())
      for (const ModeButtonSpec& b : g.buttons) modes_.push_back({b.name, g.panel});
    for (const ToggleSpec& s : ToggleTable())
      if (!s.hidden) toggles_.push_back({s.name, s.panel});
  }

  // Runs one action; false (with `why` filled in) when a promise was broken.
  bool Act(std::string& text, std::string& why);
  // One step of putting the geometry back; false once there is none.
  bool PutGeometryBack(std::string& text);

 private:
  struct Named {
    const char* name;
    const char* panel;
  };
  int Pick(int n) { return int(rng_() % unsigned(n)); }
  int Between(int lo, int hi) { return lo + Pick(hi - lo + 1); }
  template <class T>
  const T& Any(const std::vector<T>& list) { return list[std::size_t(Pick(int(list.size())))]; }

  void ShowPanel(const char* panel);
  std::string_view PanelInFront() const;
  std::vector<Named> AtHand(const std::vector<Named>& all) const;
  bool MoveOverView(QPoint at, std::string& why);
  QWidget* Widget(const char* name) const { return f_.findChild<QWidget*>(name); }
  QPoint AnyViewPoint() { return {Pick(f_.Dst->Bitmap().Width()), Pick(f_.Dst->Bitmap().Height())}; }

  bool SetterAction(std::string& text, std::string& why, bool panelOnly = false);
  bool FrameAction(std::string& text, std::string& why);
  bool ViewAction(std::string& text, std::string& why);
  bool WhiteBalanceAction(std::string& text, std::string& why);
  bool KeyAction(std::string& text, std::string& why);
  bool MacroAction(std::string& text, std::string& why);
  bool PanelAction(std::string& text, std::string& why);
  void SkyAction(std::string& text);

  TForm1& f_;
  ScriptedDialogs& script_;
  std::string sky_;
  std::mt19937 rng_;
  std::vector<Named> setters_, sliders_, modes_, toggles_;
};

// The pointer over the view. With the white-balance picker on, that picks:
// the gains must make the point neutral in the picture without gains.
bool RandomUser::MoveOverView(QPoint at, std::string& why) {
  Engine& e = f_.engine;
  const bool picking = f_.Tools->WhiteBalance().sbBB->isChecked();
  WbGains expected{e.WbGainR, e.WbGainG, e.WbGainB};
  if (picking) PointWhiteBalance(Aside(f_).GainFreePlane(), at.x(), at.y(), expected);
  Mouse(f_.Dst, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
  if (!picking) return true;
  if (e.WbGainR != expected.R || e.WbGainG != expected.G || e.WbGainB != expected.B) {
    why = "the picked gains do not make the point neutral in the picture without gains";
    return false;
  }
  return true;
}

std::vector<RandomUser::Named> RandomUser::AtHand(const std::vector<Named>& all) const {
  std::vector<Named> atHand;
  for (const Named& n : all)
    if (std::string_view(n.panel) == kColumnPanel || std::string_view(n.panel) == PanelInFront()) atHand.push_back(n);
  return atHand.empty() ? all : atHand;
}

std::string_view RandomUser::PanelInFront() const {
  for (const PanelButtonSpec& b : PanelButtonTable())
    if (f_.Tools->Button(b.name)->isChecked()) return b.panel;
  return {};
}

void RandomUser::ShowPanel(const char* panel) {
  if (std::string_view(panel) == kColumnPanel) return;
  for (const PanelButtonSpec& b : PanelButtonTable()) {
    if (std::string_view(b.panel) != panel) continue;
    QAbstractButton* button = f_.Tools->Button(b.name);
    if (!button->isChecked()) button->click();
    return;
  }
}

// Right clicks, mostly on a control away from its start, as often as drags:
// a control goes back to its start only through them, and a picture with
// every effect on renders slowly.
bool RandomUser::SetterAction(std::string& text, std::string& why, bool panelOnly) {
  const int how = Pick(8);  // 0-1 drag, 2 click, 3-6 right click, 7 wheel
  // Mostly the controls at hand, as a user works: the band above the panels
  // and the panel in front; or the panel's own.
  std::vector<Named> all;
  bool slider = Pick(4) == 0;
  if (panelOnly) {
    const auto own = [this](const std::vector<Named>& list) {
      std::vector<Named> out;
      for (const Named& n : list)
        if (std::string_view(n.panel) == PanelInFront()) out.push_back(n);
      return out;
    };
    all = own(slider ? sliders_ : setters_);
    if (all.empty()) {
      slider = !slider;
      all = own(slider ? sliders_ : setters_);
    }
  }
  if (all.empty()) all = AtHand(slider ? sliders_ : setters_);
  // Half the resets take back a control away from its start: one of the
  // panel's own, or, a user going back to an effect to take it away, any
  // tone control wherever it is.
  std::vector<Named> moved;
  for (const Named& n : panelOnly ? all : slider ? sliders_ : setters_) {
    if (!panelOnly && f_.FrameSetterSet->Setter(n.name)) continue;
    QWidget* w = Widget(n.name);
    if (auto* s = qobject_cast<TSetter*>(w); s && s->Value() != s->Value0()) moved.push_back(n);
    if (auto* v = qobject_cast<TSetterV*>(w); v && v->Value() != v->Value0()) moved.push_back(n);
  }
  const bool reset = how >= 3 && how <= 6;
  const Named& n = reset && !moved.empty() && Pick(2) ? Any(moved) : Any(all);
  ShowPanel(n.panel);
  QWidget* w = Widget(n.name);
  text = n.name;
  if (slider) {
    if (how <= 1) {
      auto* s = static_cast<TSetterV*>(w);
      const int row = s->KnobRow();
      const int to = std::clamp(row + Between(-30, 30), 0, w->height() - 1);
      text += " slider dragged from row " + std::to_string(row) + " to " + std::to_string(to);
      Drag(w, {6, row}, {6, to}, 1);
    } else if (!reset) {
      const int row = Pick(w->height());
      text += " slider clicked at row " + std::to_string(row);
      Click(w, {6, row});
    } else {
      text += " slider right-clicked";
      Click(w, {6, 40}, Qt::RightButton);
    }
    return true;
  }
  auto* s = static_cast<TSetter*>(w);
  const int drumX = 4, barX = w->width() - 3;
  if (how <= 1) {
    const int from = Between(20, 60), to = std::clamp(from + Between(-25, 25), 0, w->height() - 1);
    text += " drum dragged from row " + std::to_string(from) + " to " + std::to_string(to);
    Drag(w, {drumX, from}, {drumX, to}, 1);
  } else if (how == 2) {
    const int row = Pick(w->height());
    text += " bar clicked at row " + std::to_string(row);
    Click(w, {barX, row});
  } else if (reset) {
    text += " drum right-clicked";
    Click(w, {drumX, 40}, Qt::RightButton);
    if (s->Value() != s->Value0()) {
      why = "the right click left the value at " + std::to_string(s->Value());
      return false;
    }
  } else {
    const int delta = Pick(2) ? 120 : -120;
    text += std::string(" wheel ") + (delta > 0 ? "up" : "down");
    Wheel(w, delta);
  }
  return true;
}

// The frame window's handles: a right click puts back that handle's point and
// nothing else.
bool RandomUser::FrameAction(std::string& text, std::string& why) {
  const bool rightClick = Pick(2);
  // Right clicks mostly on the corners, which the corner setters also move.
  const FrameHandle h = FrameHandle(rightClick && Pick(3) ? Pick(4) : Pick(kFrameHandles));
  QWidget* handle = f_.FrameWin->Handle(h);
  text = handle->objectName().toStdString();
  if (rightClick) {
    text += " right-clicked";
    const ProjectionFrame before = f_.Frame;
    std::vector<float> values;
    for (const FrameSetterSpec& s : FrameSetterTable()) values.push_back(f_.FrameSetterSet->Setter(s.name)->Value());
    Click(handle, {6, 6}, Qt::RightButton);
    ProjectionFrame expected = before;
    FramePointOf(expected, h) = IdentityPoint(h, f_.Geometry.PreviewWidth, f_.Geometry.PreviewHeight);
    for (int i = 0; i < kFrameHandles; ++i)
      if (FramePointOf(f_.Frame, FrameHandle(i)) != FramePointOf(expected, FrameHandle(i))) {
        why = "the right click moved the point of handle " + std::to_string(i);
        return false;
      }
    for (std::size_t i = 0; i < values.size(); ++i)
      if (f_.FrameSetterSet->Setter(FrameSetterTable()[i].name)->Value() != values[i]) {
        why = std::string("the right click moved ") + FrameSetterTable()[i].name;
        return false;
      }
    return true;
  }
  const QPoint by(Between(-40, 40), Between(-40, 40));
  text += " dragged by (" + std::to_string(by.x()) + ", " + std::to_string(by.y()) + ")";
  Drag(handle, {6, 6}, QPoint(6, 6) + by);
  return true;
}

bool RandomUser::ViewAction(std::string& text, std::string& why) {
  ImageView* view = f_.Dst;
  const QPoint at = AnyViewPoint();
  const std::string where = "(" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
  switch (Pick(4)) {
    case 0:
      text = "mouse over the view at " + where;
      return MoveOverView(at, why);
    case 1:
      text = "right click on the view at " + where;
      if (!MoveOverView(at, why)) return false;
      Click(view, at, Qt::RightButton);
      return true;
    default: {
      const QPoint to = at + QPoint(Between(-30, 30), Between(-30, 30));
      text = "drag on the view from " + where + " to (" + std::to_string(to.x()) + ", " + std::to_string(to.y()) + ")";
      if (!MoveOverView(at, why)) return false;
      Drag(view, at, to);
      return true;
    }
  }
}

bool RandomUser::WhiteBalanceAction(std::string& text, std::string& why) {
  ShowPanel("PanelWB");
  WhiteBalancePanel& wb = f_.Tools->WhiteBalance();
  // Picks mostly; a click on the view, a reset or the button end a session.
  const int how = Pick(10);
  switch (how < 4 ? 0 : how < 7 ? 1 : how - 5) {
    case 0: {
      // A drag on the colour field, anywhere in and around the triangle; the
      // view shows the whole preview, as after any other change.
      const int w = wb.imgWb->width(), h = WbFieldHeight(w);
      const QPoint from = ClampToWbTriangle({Pick(w), Pick(h)}, w);
      const QPoint to(Between(-10, w + 10), Between(-10, h + 10));
      const int moves = Between(1, 4);
      text = "white-balance field dragged from (" + std::to_string(from.x()) + ", " + std::to_string(from.y()) +
             ") to (" + std::to_string(to.x()) + ", " + std::to_string(to.y()) + ") in " + std::to_string(moves) +
             " moves";
      Drag(wb.imgWb, from, to, moves);
      break;
    }
    case 1: {
      // The picker: the button, then the pointer over the view, which picks.
      const QPoint at = AnyViewPoint();
      text = "white-balance picker over the view at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
      if (!wb.sbBB->isChecked()) wb.sbBB->click();
      return MoveOverView(at, why);
    }
    case 2: {
      const QPoint at = AnyViewPoint();
      text = "click on the view at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
      Click(f_.Dst, at);
      break;
    }
    case 3:
      text = "white balance reset by a right click on its field";
      Mouse(wb.imgWb, QEvent::MouseButtonPress, {40, 20}, Qt::RightButton, Qt::RightButton);
      break;
    default:
      text = "sbBB clicked";
      wb.sbBB->click();
      break;
  }
  return true;
}

bool RandomUser::KeyAction(std::string& text, std::string& why) {
  static const struct {
    int key;
    const char* name;
  } arrows[] = {{Qt::Key_Left, "Left"}, {Qt::Key_Right, "Right"}, {Qt::Key_Up, "Up"}, {Qt::Key_Down, "Down"}};
  const int what = Pick(10);
  if (what < 6) {
    const auto& a = arrows[Pick(4)];
    const int passes = Between(1, 4);
    const Qt::KeyboardModifiers mods = Pick(3) == 0 ? Qt::ShiftModifier : Pick(2) ? Qt::ControlModifier : Qt::NoModifier;
    text = std::string(a.name) + (mods & Qt::ShiftModifier ? " with Shift" : mods & Qt::ControlModifier ? " with Ctrl" : "") +
           " held for " + std::to_string(passes) + " passes";
    HoldKey(f_, a.key, passes, mods);
    return true;
  }
  if (what < 7) {
    text = "key K";
    SendKey(f_, Qt::Key_K, "k");
    return true;
  }
  // A rebuild of the preview: only the corner setters sized by the preview's
  // width go back to their start; the window is centred again.
  std::vector<float> kept;
  for (const FrameSetterSpec& s : FrameSetterTable())
    if (!s.sizedByPreview) kept.push_back(f_.FrameSetterSet->Setter(s.name)->Value());
  const float sinLeft = f_.Geometry.FillSinLeft, sinRight = f_.Geometry.FillSinRight;
  if (what == 9) {
    text = "small-window button";
    f_.sb_BS->click();
  } else {
    static const char* letters[] = {"L", "P", "R"};
    const char* letter = letters[Pick(3)];
    text = std::string("key ") + letter;
    SendKey(f_, letter[0], QString(letter).toLower());
  }
  std::size_t i = 0;
  for (const FrameSetterSpec& s : FrameSetterTable()) {
    if (s.sizedByPreview) continue;
    if (f_.FrameSetterSet->Setter(s.name)->Value() != kept[i++]) {
      why = std::string("the rebuild moved ") + s.name;
      return false;
    }
  }
  if (f_.Geometry.FillSinLeft != sinLeft || f_.Geometry.FillSinRight != sinRight) {
    why = "the rebuild changed the fill angles";
    return false;
  }
  const QRect g = f_.frameGeometry();
  const QPoint centred(kMonitor.x + (kMonitor.width - g.width()) / 2, kMonitor.y + (kMonitor.height - g.height()) / 2);
  if (g.topLeft() != centred) {
    why = "the rebuilt window is not centred on its monitor";
    return false;
  }
  return true;
}

// Recording, replay and undo; and replay of a hand-edited macro, whose white
// balance and mode buttons are checked against what the text says.
bool RandomUser::MacroAction(std::string& text, std::string& why) {
  MacroTool& m = *f_.Macros;
  switch (Pick(5)) {
    case 0:
      text = "macro recorded";
      m.sbRcv->click();
      return true;
    case 1:
      text = "macro replayed";
      m.sbPlay->click();
      return true;
    case 2:
      text = "macro undone";
      Mouse(m.sbPlay, QEvent::MouseButtonPress, {4, 4}, Qt::RightButton, Qt::RightButton);
      return true;
    default:
      break;
  }
  // A hand edit of the recorded macro: gains of its own, some of the
  // white-balance keys left out, more than one button of a group marked.
  std::vector<std::string> kept;
  for (const std::string& t : SplitToList(m.DescribeAdjustments(), ";", true)) {
    const std::string key = t.substr(0, t.find('='));
    if (!t.empty() && t[0] != ' ' && key != "o_r" && key != "og" && key != "ob" && key != "SzanNieb") kept.push_back(t);
  }
  const auto gain = [this] { return "0." + std::to_string(Between(80, 99)); };
  kept.push_back("o_r=" + gain());
  for (const char* key : {"og", "ob"})
    if (Pick(2)) kept.push_back(std::string(key) + "=" + gain());
  if (Pick(2)) kept.push_back(std::string("SzanNieb=") + (Pick(2) ? "T" : "N"));
  const char* groupKeys[] = {"C", "S_v", "G", "D", "Kelvin"};
  for (const char* lead : groupKeys) {
    if (Pick(2)) continue;
    const MacroKey* k = FindMacroKey(lead);
    bool present = false;
    for (const std::string& t : kept) present |= t.rfind(std::string(lead) + "=", 0) == 0;
    if (!present) kept.push_back(std::string(lead) + "=" + std::to_string(Between(40, 90)));
    for (int n = Between(1, 3); n > 0; --n) kept.push_back(std::string(Any(k->groups[0].members).key) + "=T");
  }
  std::string edited;
  for (const std::string& t : kept) edited += t + ";";
  text = "hand-edited macro replayed: " + edited;
  m.StoreMacro(edited);
  m.sbPlay->click();

  const MacroPairs pairs = ParseMacro(edited);
  const auto value = [&](const char* key) { return MacroLookup(pairs, key); };
  if (value("o_r")) {
    const auto gain = [&](const char* key) {
      double v = 1.0;
      if (auto s = value(key)) ParseDouble(*s, v);
      return float(std::clamp(v, 0.0, 255.0));
    };
    if (f_.engine.WbGainR != gain("o_r") || f_.engine.WbGainG != gain("og") || f_.engine.WbGainB != gain("ob")) {
      why = "the replayed gains differ from the macro's (a missing og or ob is 1.0)";
      return false;
    }
    const bool respect = TextToBool(value("SzanNieb").value_or(""));
    if (f_.Tools->CheckBox("sbSzanNieb")->Checked() != respect) {
      why = "the replayed \"szanuj niebo\" differs from the macro's";
      return false;
    }
  }
  for (const char* lead : groupKeys) {
    if (!value(lead)) continue;
    const MacroKey* k = FindMacroKey(lead);
    const bool firstWins = std::string_view(lead) == "Kelvin";
    for (const MacroButtonGroup& g : k->groups) {
      const char* expected = g.neutral.button;
      for (const MacroButton& b : g.members) {
        if (value(b.key) != "T") continue;
        expected = b.button;
        if (firstWins) break;
      }
      if (expected && !static_cast<QAbstractButton*>(Widget(expected))->isChecked()) {
        why = std::string("after the replay ") + expected + " is not down";
        return false;
      }
    }
  }
  return true;
}

void RandomUser::SkyAction(std::string& text) {
  ShowPanel("PanelNiebo");
  const int panel = Between(1, 8);
  text = "sky swatch nn" + std::to_string(panel);
  if (panel == 8) script_.PushFile(sky_);
  QLabel* swatch = f_.Sky->Swatch(panel);
  Mouse(swatch, QEvent::MouseButtonRelease, {3, 3}, Qt::LeftButton, Qt::NoButton);
}

// A user works on one panel for a while: at hand are the band above the
// panels, the panel in front and everything outside the column (the view, the
// keys, the frame window, the macro buttons).
bool RandomUser::Act(std::string& text, std::string& why) {
  const int what = Pick(100);
  if (what < 6) {
    // Half the time one of the panels with tools of their own.
    static const std::vector<PanelButtonSpec> tools = {
        {"sbWB", "", "", "PanelWB"}, {"sbProj", "", "", "PanelProj"}, {"sb_niebo", "", "", "PanelNiebo"},
        {"sbRes", "", "", "PanelRes"}, {"sbNeon", "", "", "PanelNeon"}};
    const PanelButtonSpec& b = Any(Pick(2) ? tools : PanelButtonTable());
    text = std::string(b.name) + " clicked";
    f_.Tools->Button(b.name)->click();
    return true;
  }
  if (what < 28) return SetterAction(text, why);
  if (what < 36) {
    std::vector<Named> buttons = modes_;
    buttons.insert(buttons.end(), toggles_.begin(), toggles_.end());
    const Named n = Any(AtHand(buttons));
    ShowPanel(n.panel);
    QWidget* w = Widget(n.name);
    text = std::string(n.name) + " clicked";
    if (auto* cb = qobject_cast<TQelPropsCB*>(w))
      Click(cb, {4, 4});
    else
      static_cast<QAbstractButton*>(w)->click();
    return true;
  }
  if (what < 68) return PanelAction(text, why);
  if (what < 78) return FrameAction(text, why);
  if (what < 85) return ViewAction(text, why);
  if (what < 93) return KeyAction(text, why);
  return MacroAction(text, why);
}

// What only the panel in front offers.
bool RandomUser::PanelAction(std::string& text, std::string& why) {
  const std::string_view panel = PanelInFront();
  if (panel == "PanelWB") return WhiteBalanceAction(text, why);
  if (panel == "PanelProj") return Pick(3) ? SetterAction(text, why, true) : FrameAction(text, why);
  if (panel == "PanelNiebo") {
    SkyAction(text);
    return true;
  }
  if (panel == "PanelRes") {
    QWidget* max = Widget("sbHdrMax");
    if (Pick(2)) {
      text = "sbHdrMax clicked";
      static_cast<QAbstractButton*>(max)->click();
    } else {
      text = "sbHdrMax right-pressed";
      Mouse(max, QEvent::MouseButtonPress, {4, 4}, Qt::RightButton, Qt::RightButton);
      Mouse(max, QEvent::MouseButtonRelease, {4, 4}, Qt::RightButton, Qt::NoButton);
    }
    return true;
  }
  if (panel == "PanelNeon") {
    // The hue picker: the button, then the pointer over the view, which picks.
    const QPoint at = AnyViewPoint();
    text = "hue picker over the view at (" + std::to_string(at.x()) + ", " + std::to_string(at.y()) + ")";
    auto* pick = static_cast<QAbstractButton*>(Widget("sbN"));
    if (!pick->isChecked()) pick->click();
    // The white-balance picker, when on too, takes the pointer first.
    return MoveOverView(at, why);
  }
  return SetterAction(text, why, true);
}

// Puts the geometry back by the user's own means, so that the view and the
// saved picture can be compared whole: the preview's fill and the seam at the
// picture's edge differ from the saved picture's on purpose, and the tone
// statistics with them. A turn by 90 degrees clears the rotation, the
// projection, the frame and the crop at once. False when nothing is left.
bool RandomUser::PutGeometryBack(std::string& text) {
  const int w = f_.Dst->Bitmap().Width(), h = f_.Dst->Bitmap().Height();
  const TAdjustParams& p = f_.engine.Params;
  const bool cropped = f_.FCropRect != IntRect{-1, -1, w, h};
  const bool framed = !f_.Frame.CornersAtIdentity(w, h) || !f_.Frame.MidpointsAtIdentity(w, h);
  if (!cropped && !framed && p.RotationDeg == 0 && p.ProjectionX == 0 && p.ProjectionY == 0) return false;
  text = "key L, to put the geometry back";
  SendKey(f_, Qt::Key_L, "l");
  return true;
}

unsigned SeedFromEnvironment() {
  const char* s = std::getenv("PLENVU_PREVIEW_SEED");
  return s && *s ? unsigned(std::strtoul(s, nullptr, 10)) : kSeed;
}

int ActionsFromEnvironment() {
  const char* s = std::getenv("PLENVU_PREVIEW_ACTIONS");
  return s && *s ? std::atoi(s) : kActions;
}

// The engine's loops share out a picture this small at a loss, and a busy
// machine makes every shared loop wait for its slowest thread.
class OneThread {
 public:
  OneThread() : threads_(omp_get_max_threads()) { omp_set_num_threads(1); }
  ~OneThread() { omp_set_num_threads(threads_); }

 private:
  int threads_;
};

// The actions done so far, for a failure's report.
class ActionLog {
 public:
  explicit ActionLog(unsigned seed) : seed_(seed) {}
  void Add(std::string text) { done_.push_back(std::move(text)); }
  std::string Report(const std::string& what) const {
    std::ostringstream out;
    out << what << "\nseed " << seed_ << " (PLENVU_PREVIEW_SEED=" << seed_ << " replays it); the actions:\n";
    for (std::size_t i = 0; i < done_.size(); ++i) out << "  " << i + 1 << ". " << done_[i] << "\n";
    return out.str();
  }

 private:
  unsigned seed_;
  std::vector<std::string> done_;
};

// The view is the preview rendered from scratch for the window's state, and
// the picture the tone controls build on is that state's geometry; empty when
// so, else what is wrong.
std::string ViewAgainstState(TForm1& f) {
  if (f.FBusy) return "the window stays busy";
  if (f.Geometry.FRenderLock) return "the render lock stays set";
  Aside aside(f);
  const Difference d = Compare(f.Dst->Bitmap(), aside.Preview());
  if (d.pixels != 0) return "the view is not the preview of its state: " + Describe(d);
  const Difference g = Compare(*f.FCurrentWork, aside.GeometryShown());
  if (g.pixels != 0) return "the picture the tone controls build on is not the geometry of the state: " + Describe(g);
  return {};
}

// A run of random actions on one thread, with the dialogs scripted, as many
// as the environment asks for from its seed, and the log of what was done.
class RandomActionsTest : public PreviewStateTest {
 protected:
  std::string report(const std::string& what) const { return done.Report(what); }

  OneThread oneThread;
  ScopedScriptedDialogs script;
  const unsigned seed = SeedFromEnvironment();
  const int count = ActionsFromEnvironment();
  ActionLog done{seed};
};

TEST_F(RandomActionsTest, RandomActionsKeepThePreviewTrueToTheSavedPicture) {
  TForm1& f = Open();

  // The parameter block starts neutral, and the first preview is the photo.
  const TAdjustParams neutral;
  ASSERT_TRUE(f.engine.Params.TintColor.G == neutral.TintColor.G && f.engine.Params.TintColor.B == neutral.TintColor.B &&
              f.engine.Params.SkyExtent == neutral.SkyExtent)
      << report("the parameter block does not start neutral");
  ASSERT_EQ(Compare(f.Dst->Bitmap(), Aside(f).Preview()).pixels, 0) << report("the first preview is not the photo");

  RandomUser user(f, *script, sky_, seed);
  // After each action the view is the preview rendered from scratch for the
  // window's state, and the picture the tone controls build on is that
  // state's geometry.
  const auto check = [&](bool kept, const std::string& why) {
    if (!kept) return report(why);
    const std::string wrong = ViewAgainstState(f);
    return wrong.empty() ? wrong : report(wrong);
  };
  for (int i = 0; i < count; ++i) {
    std::string text, why;
    const bool kept = user.Act(text, why);
    done.Add(text);
    if (const std::string failure = check(kept, why); !failure.empty()) FAIL() << failure;
  }
  for (std::string text; user.PutGeometryBack(text); text.clear()) {
    done.Add(text);
    if (const std::string failure = check(true, ""); !failure.empty()) FAIL() << failure;
  }

  // The saved picture, read back by Qt's own PNG reader.
  const std::string target = (dir_ / "saved.png").string();
  script->PushFile(target);
  ASSERT_TRUE(f.RenderAndSave(false, false)) << report("saving failed");
  const QImage saved(QString::fromStdString(target));
  ASSERT_FALSE(saved.isNull()) << report("nothing was saved");
  const Bitmap32 view = Aside(f).Preview();
  const Bitmap32 scaled = ScaleAreaAverage(BitmapFromImage(saved), view.Width(), view.Height());
  const Difference d = Compare(scaled, view);
  EXPECT_LE(d.largest, 2) << report("the saved picture differs from the view: " + Describe(d));
}

// --- short of memory ---------------------------------------------------------------

// Everything a command may change that the user can see or save: the
// adjustments, the controls, the geometry and the macro being recorded.
struct UserState {
  TAdjustParams params;
  ToneControls controls;
  float gainR = 1, gainG = 1, gainB = 1;
  GeometryContext geometry;
  ProjectionFrame frame;
  IntRect crop;
  int resize = 0;
  std::map<std::string, std::string> widgets;  // each named control's value
  std::string macro, macroLabel;
};

UserState StateOf(TForm1& f) {
  UserState s;
  s.params = f.engine.Params;
  s.controls = f.engine.Controls;
  s.gainR = f.engine.WbGainR, s.gainG = f.engine.WbGainG, s.gainB = f.engine.WbGainB;
  s.geometry = f.Geometry;
  s.frame = f.Frame;
  s.crop = f.FCropRect;
  s.resize = f.ResizeValue();
  for (QWidget* w : f.findChildren<QWidget*>()) {
    const std::string name = w->objectName().toStdString();
    if (name.empty() || name.rfind("qt_", 0) == 0) continue;
    if (auto* t = qobject_cast<TSetter*>(w))
      s.widgets[name] = std::to_string(t->Value());
    else if (auto* v = qobject_cast<TSetterV*>(w))
      s.widgets[name] = std::to_string(v->Value());
    else if (auto* c = qobject_cast<TQelPropsCB*>(w))
      s.widgets[name] = c->Checked() ? "checked" : "unchecked";
    else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
      s.widgets[name] = b->isChecked() ? "down" : "up";
  }
  s.macro = Settings().GetValue("_Z");
  s.macroLabel = f.Macros->LabelRcv->text().toStdString();
  return s;
}

// What differs between two states, in words; empty when nothing does.
std::string Differences(const UserState& was, const UserState& is) {
  std::string out;
  const auto note = [&out](bool same, const std::string& what) {
    if (!same) out += (out.empty() ? "" : ", ") + what;
  };
  note(was.params == is.params, "the adjustment values");
  note(was.controls == is.controls, "the buttons' and check boxes' state the stages read");
  note(was.gainR == is.gainR && was.gainG == is.gainG && was.gainB == is.gainB, "the white-balance gains");
  note(was.geometry == is.geometry, "the geometry context");
  note(was.frame == is.frame, "the four-corner frame");
  note(was.crop == is.crop, "the crop");
  note(was.resize == is.resize, "the output size");
  for (const auto& [name, value] : was.widgets) {
    const auto now = is.widgets.find(name);
    note(now != is.widgets.end() && now->second == value,
         name + " (" + value + " -> " + (now == is.widgets.end() ? "gone" : now->second) + ")");
  }
  note(was.macro == is.macro, "the recorded macro");
  note(was.macroLabel == is.macroLabel, "the macro label");
  return out;
}

// Random user actions as above; before about a third of them one large
// allocation, at a random place of the action's work, fails. Each action runs
// through the event boundary as one command, as the program's application
// object runs each event. A failed action says so once, in Polish, and leaves
// the state and the view as they were; the actions after it still keep every
// promise of the test above.
TEST_F(RandomActionsTest, RandomActionsShortOfMemoryChangeNothingAndSaySoOnce) {
  TForm1& f = Open();

  RandomUser user(f, *script, sky_, seed);
  std::mt19937 shortage(seed + 1);
  // Pictures and planes of the 16 x 430 preview, not the small blocks of Qt
  // and the controls.
  constexpr std::size_t kLarge = std::size_t(kPhotoWidth) * kPhotoHeight;
  int failedActions = 0;
  for (int i = 0; i < count; ++i) {
    const bool starve = shortage() % 3 == 0;
    const long at = long(shortage() % 6);
    const UserState before = StateOf(f);
    const std::size_t boxes = script->Texts().size();
    std::string text, why;
    bool kept = true;
    long failed = 0;
    {
      test::AllocationProbe probe(kLarge, starve ? at : -1, 1);
      GuardEvent([&] { kept = user.Act(text, why); });
      failed = probe.Failed();
    }
    if (failed == 0) {
      done.Add(text);
      if (!kept) FAIL() << report(why);
      if (const std::string failure = ViewAgainstState(f); !failure.empty()) FAIL() << report(failure);
      continue;
    }
    ++failedActions;
    done.Add(text + " (large allocation " + std::to_string(at) + " failed)");
    // The messages shown; a file dialog the action opened has none.
    std::vector<std::string> said;
    for (std::size_t k = boxes; k < script->Texts().size(); ++k)
      if (!script->Texts()[k].empty()) said.push_back(script->Texts()[k]);
    if (said.size() != 1 || said[0] != kCommandOutOfMemory) {
      std::string all;
      for (const std::string& t : said) all += "\n    \"" + t + "\"";
      FAIL() << report("the failed action showed " + std::to_string(said.size()) + " boxes instead of one saying " +
                       "there was too little memory:" + all);
    }
    if (const std::string changed = Differences(before, StateOf(f)); !changed.empty())
      FAIL() << report("the failed action changed " + changed);
    if (const std::string failure = ViewAgainstState(f); !failure.empty()) FAIL() << report(failure);
  }
  EXPECT_GT(failedActions, count / 10) << "too few actions reached a failing allocation";
}

}  // namespace
}  // namespace plenvu

// The speed the user feels: from an input event to the end of the view's
// paint, in the program's own window (offscreen, a 1920x1200 monitor, the
// 1067x800 preview of tests/data/jolla.jpg), for the steps a user repeats
// while dragging or tapping. Real Qt events go to the widgets a user would
// touch; each step is timed from just before its first event to the end of
// the last paint of the view it causes.
//
//   plenvu_feel [PHOTO] [--threads N] [--repeat N] [--only NAME]
#include <omp.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/macros/macro_tool.h"
#include "editor/main_window.h"
#include "editor/steering/frame_window.h"
#include "editor/steering/image_view.h"
#include "editor/steering/steering.h"
#include "editor/tools/speed_button.h"
#include "editor/tools/tool_column.h"
#include "editor/tools/white_balance_panel.h"
#include "framework/controls/setter.h"
#include "framework/dialogs/dialog_service.h"
#include "framework/settings/install.h"
#include "platform/system.h"

using namespace plenvu;

namespace {

using Clock = std::chrono::steady_clock;

// Stops the clock at the end of each paint of the view: the paint runs
// inside the filter, and the filter notes when it returned.
class PaintClock : public QObject {
 public:
  explicit PaintClock(QWidget* view) : view_(view) { view->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != view_ || event->type() != QEvent::Paint) return false;
    static_cast<QObject*>(view_)->event(event);
    last = Clock::now();
    ++paints;
    return true;
  }
  Clock::time_point last;
  int paints = 0;

 private:
  QWidget* view_;
};

void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget* w) {
  const QPoint at(w->width() / 2, w->height() / 2);
  Mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Everything the step left queued, paints included.
void Settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Figures {
  double median, p90, handler;
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(std::nearbyint(q * double(v.size() - 1))))];
}

// Runs `step(i)` `repeat` times after a few unmeasured ones. A step ends at
// the last paint of the view it caused; `handler` is how long its events
// took to be handled.
Figures Measure(PaintClock& clock, int repeat, const std::function<void(int)>& step) {
  std::vector<double> toPaint, handled;
  for (int i = -3; i < repeat; ++i) {
    Settle();
    const int before = clock.paints;
    const Clock::time_point start = Clock::now();
    step(i);
    const Clock::time_point done = Clock::now();
    for (int spin = 0; clock.paints == before && spin < 1000; ++spin)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Settle();
    if (i < 0 || clock.paints == before) continue;
    toPaint.push_back(std::chrono::duration<double, std::milli>(clock.last - start).count());
    handled.push_back(std::chrono::duration<double, std::milli>(done - start).count());
  }
  if (toPaint.empty()) return {0, 0, 0};
  return {Percentile(toPaint, 0.5), Percentile(toPaint, 0.9), Percentile(handled, 0.5)};
}

// The offscreen platform's notes on what it cannot do would bury the table.
void QuietPlatformNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith("This plugin does not support") || message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", qPrintable(message));
  if (type == QtFatalMsg) std::abort();
}

std::string LoadAverage() {
  std::ifstream f("/proc/loadavg");
  std::string a, b, c;
  f >> a >> b >> c;
  return a + " " + b + " " + c;
}

}  // namespace

namespace {

constexpr const char* kStepNames[] = {"arrow key rotation step",
                                      "tone setter drag step",
                                      "frame handle drag step",
                                      "HDR setter drag step",
                                      "WB pick",
                                      "macro replay"};
constexpr int kStepCount = int(std::size(kStepNames));

}  // namespace

int main(int argc, char** argv) {
  PreferPassiveThreads(argv);
  std::string photo = std::string(PLENVU_TEST_DATA) + "/jolla.jpg", only;
  int threads = 4, repeat = 50;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--threads" && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (a == "--repeat" && i + 1 < argc)
      repeat = std::max(1, std::atoi(argv[++i]));
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a.rfind("--", 0) != 0)
      photo = a;
    else {
      std::fprintf(stderr, "usage: %s [PHOTO] [--threads N] [--repeat N] [--only NAME]\n", argv[0]);
      return 2;
    }
  }
  omp_set_num_threads(threads);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler(QuietPlatformNotes);
  char folder[] = "/tmp/plenvu-feel-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  const std::filesystem::path root(folder);
  InstallSetup((root / "bin/plenvu").string(), (root / "config").string(), "1.0.0.0");
  int code = 0;
  {
    QApplication app(argc, argv);
    ScopedScriptedDialogs dialogs;
    bool headerShown = false;
    StartupOptions startup;
    startup.photoPath = std::filesystem::absolute(photo).string();
    startup.monitors = {{0, 0, 1920, 1200}};
    startup.frameHeight = 30;
    struct Step {
      const char* name;
      std::function<void()> setUp;
      std::function<void(int)> run;
      std::function<void()> tearDown;
    };
    // Each step in a window of its own, as the photo opens: no step inherits
    // another's rotation, frame or values.
    for (int k = 0; k < kStepCount; ++k) {
      if (!only.empty() && only != kStepNames[k]) continue;
      TForm1 form(startup);
      form.show();
      Settle();
      PaintClock clock(form.Dst);
      if (!headerShown) {
        std::printf("%s, preview %dx%d, %d threads, load %s\n", photo.c_str(), form.PreviewWidth(),
                    form.PreviewHeight(), threads, LoadAverage().c_str());
        std::printf("%-26s %8s %8s %10s\n", "step", "median", "p90", "handled");
        headerShown = true;
      }
      auto* brightness = qobject_cast<TSetter*>(form.Control("Setter_B"));
      auto* hdr = qobject_cast<TSetter*>(form.Control("SetterTH"));
      QWidget* handle = form.FrameWin->Handle(pLT);
      QAbstractButton* wbPick = form.Tools->WhiteBalance().sbBB;
      const int drumX = 4;
      const auto drag = [&](TSetter* s, int i) {
        Mouse(s, QEvent::MouseMove, {drumX, s->height() / 2 + (i % 2 ? 3 : -3)}, Qt::NoButton, Qt::LeftButton);
      };
      const auto pressDrum = [&](TSetter* s) {
        Mouse(s, QEvent::MouseButtonPress, {drumX, s->height() / 2}, Qt::LeftButton, Qt::LeftButton);
      };
      const auto releaseDrum = [&](TSetter* s) {
        Mouse(s, QEvent::MouseButtonRelease, {drumX, s->height() / 2}, Qt::LeftButton, Qt::NoButton);
      };
      const Step steps[] = {
          {kStepNames[0], [] {},
           [&](int i) {
             const int key = i % 2 ? Qt::Key_Left : Qt::Key_Right;
             // A quick tap: the release is already waiting when the press is
             // handled.
             QCoreApplication::postEvent(&form, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
             QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
             QCoreApplication::sendEvent(&form, &press);
           },
           [] {}},
          {kStepNames[1], [&] { pressDrum(brightness); }, [&](int i) { drag(brightness, i); },
           [&] { releaseDrum(brightness); }},
          {kStepNames[2],
           [&] {
             Mouse(handle, QEvent::MouseButtonPress, {6, 6}, Qt::LeftButton, Qt::LeftButton);
           },
           [&](int i) {
             Mouse(handle, QEvent::MouseMove, i % 2 ? QPoint(6, 6) : QPoint(26, 16), Qt::NoButton, Qt::LeftButton);
           },
           [&] {
             Mouse(handle, QEvent::MouseButtonRelease, {6, 6}, Qt::LeftButton, Qt::NoButton);
           }},
          {kStepNames[3],
           [&] {
             hdr->SetValue(200);
             Settle();
             pressDrum(hdr);
           },
           [&](int i) { drag(hdr, i); },
           [&] {
             releaseDrum(hdr);
             hdr->SetValue(hdr->Value0());
           }},
          {kStepNames[4], [&] { Click(wbPick); },
           [&](int i) {
             Mouse(form.Dst, QEvent::MouseMove, i % 2 ? QPoint(300, 200) : QPoint(700, 500), Qt::NoButton,
                   Qt::NoButton);
           },
           [&] {
             if (wbPick->isChecked()) Click(wbPick);
             form.Tools->WhiteBalance().sbBBClick();
           }},
          {kStepNames[5], [&] { form.Macros->StoreMacro(" R:1.5\u00B0;B=120;C_s=0.25;"); },
           [&](int) { Click(form.Macros->sbPlay); }, [] {}},
      };
      const Step& s = steps[k];
      s.setUp();
      const Figures f = Measure(clock, repeat, s.run);
      s.tearDown();
      Settle();
      std::printf("%-26s %6.1f ms %6.1f ms %7.1f ms\n", s.name, f.median, f.p90, f.handler);
      std::fflush(stdout);
    }
    std::printf("load at the end %s\n", LoadAverage().c_str());
    for (const std::string& t : dialogs->Titles()) std::fprintf(stderr, "dialog \"%s\"\n", t.c_str());
  }
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return code;
}

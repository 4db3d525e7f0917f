#include <gtest/gtest.h>

#include <QTest>

#include <cmath>
#include <numbers>
#include <vector>

#include "tests/framework/controls/control_events.h"
#include "framework/dialogs/message_dialog.h"
#include "framework/controls/setter.h"
#include "framework/controls/wheel_steps.h"

namespace plenvu {
namespace {

// The default setter is 25 x 80: drum on columns 0..16, a gap at 17, the bar on 18..24.
constexpr int kDrumX = 8, kGapX = 17, kBarX = 21;

struct MouseStep {
  enum Kind { Press, Move, Release } kind;
  Qt::MouseButton button;
  int x, y;
};

void Play(TSetter& s, std::initializer_list<MouseStep> steps) {
  for (const MouseStep& m : steps) {
    const QPoint pos(m.x, m.y);
    if (m.kind == MouseStep::Press) QTest::mousePress(&s, m.button, {}, pos);
    if (m.kind == MouseStep::Move) QTest::mouseMove(&s, pos);
    if (m.kind == MouseStep::Release) QTest::mouseRelease(&s, m.button, {}, pos);
  }
}

TSetter& Configure(TSetter& s, float min, float max, float value0) {
  s.SetMin(min);
  s.SetMax(max);
  s.SetValue0(value0);
  return s;
}

TEST(Setter, Defaults) {
  TSetter s;
  EXPECT_EQ(s.size(), QSize(25, 80));
  EXPECT_EQ(s.Min(), 0);
  EXPECT_EQ(s.Max(), 100);
  EXPECT_EQ(s.Value(), 0);
  EXPECT_EQ(s.HColor(), QColor(255, 0, 0));
  EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
}

TEST(Setter, ValueIsClampedAndEveryWriteFiresChange) {
  struct {
    float min, max, write, expected;
  } cases[] = {
      {0, 255, 300, 255}, {-50, 50, -60, -50}, {0, 100, 42.5f, 42.5f},
      {0, 100, NAN, 0},   {10, 10, 3, 10},     {10, 10, 30, 10},
  };
  for (auto& c : cases) {
    TSetter s;
    Configure(s, c.min, c.max, c.min);
    std::string log;
    RecordEvents(s, log);
    s.SetValue(c.write);
    s.SetValue(c.write);  // unchanged, still reported
    EXPECT_EQ(s.Value(), c.expected) << c.min << ".." << c.max << " <- " << c.write;
    EXPECT_EQ(log, "CC");
  }
}

TEST(Setter, Value0IsClampedAndMovesTheValue) {
  struct {
    float value0, expected;
  } cases[] = {{50, 50}, {150, 100}, {-5, 0}};
  for (auto& c : cases) {
    TSetter s;
    s.SetValue(70);
    std::string log;
    RecordEvents(s, log);
    s.SetValue0(c.value0);
    EXPECT_EQ(s.Value0(), c.expected);
    EXPECT_EQ(s.Value(), c.expected);
    EXPECT_EQ(log, "C");
  }
}

TEST(Setter, RangeEndsPushEachOtherWithoutEvents) {
  TSetter s;
  s.SetValue(60);
  std::string log;
  RecordEvents(s, log);
  s.SetMax(-5);
  EXPECT_EQ(s.Min(), -5);
  EXPECT_EQ(s.Value(), -5);
  s.SetMin(200);
  EXPECT_EQ(s.Max(), 200);
  EXPECT_EQ(s.Value(), 200);
  EXPECT_EQ(s.Value0(), 200);
  EXPECT_EQ(log, "");
}

// The editor prepares the geometry at OnInitChange and renders tone on each OnChange.
TEST(Setter, MouseEventOrder) {
  using M = MouseStep;
  constexpr auto L = Qt::LeftButton, R = Qt::RightButton;
  struct {
    const char* name;
    std::initializer_list<MouseStep> steps;
    const char* events;
  } cases[] = {
      {"drum click", {{M::Press, L, kDrumX, 40}, {M::Release, L, kDrumX, 40}}, "I"},
      {"drum drag",
       {{M::Press, L, kDrumX, 10}, {M::Move, L, kDrumX, 20}, {M::Move, L, kDrumX, 30}, {M::Release, L, kDrumX, 30}},
       "ICCF"},
      {"drum move on the same row", {{M::Press, L, kDrumX, 10}, {M::Move, L, kDrumX, 10}, {M::Release, L, kDrumX, 10}},
       "I"},
      {"drum move below the drum", {{M::Press, L, kDrumX, 10}, {M::Move, L, kDrumX, 95}, {M::Release, L, kDrumX, 95}},
       "I"},
      {"drum drag leaving sideways",
       {{M::Press, L, kDrumX, 10}, {M::Move, L, 60, 30}, {M::Release, L, 60, 30}}, "ICF"},
      {"drum right press", {{M::Press, R, kDrumX, 40}, {M::Release, R, kDrumX, 40}}, "IC"},
      {"bar drag",
       {{M::Press, L, kBarX, 40}, {M::Move, L, kBarX, 30}, {M::Move, L, kBarX, 20}, {M::Release, L, kBarX, 20}},
       "ICCCF"},
      {"bar move on the same row", {{M::Press, L, kBarX, 40}, {M::Move, L, kBarX, 40}, {M::Release, L, kBarX, 40}},
       "ICF"},
      {"bar right press", {{M::Press, R, kBarX, 40}, {M::Release, R, kBarX, 40}}, "ICF"},
      {"gap between drum and bar", {{M::Press, L, kGapX, 40}, {M::Release, L, kGapX, 40}}, ""},
  };
  for (auto& c : cases) {
    TSetter s;
    std::string log;
    RecordEvents(s, log);
    Play(s, c.steps);
    EXPECT_EQ(log, c.events) << c.name;
  }
}

TEST(Setter, RightPressResetsToValue0) {
  for (int x : {kDrumX, kBarX}) {
    TSetter s;
    Configure(s, 0, 100, 30).SetValue(70);
    Play(s, {{MouseStep::Press, Qt::RightButton, x, 5}, {MouseStep::Release, Qt::RightButton, x, 5}});
    EXPECT_EQ(s.Value(), 30) << x;
  }
}

TEST(Setter, BarRowGivesValue) {
  // 80 rows over 101 units: row r gives (80 - r) * 101 / 80, clamped.
  struct {
    int row;
    float expected;
  } cases[] = {{40, 50.5f}, {79, 1.2625f}, {1, 99.7375f}, {0, 100}, {100, 0}};
  for (auto& c : cases) {
    TSetter s;
    Play(s, {{MouseStep::Press, Qt::LeftButton, kBarX, 60}, {MouseStep::Move, Qt::LeftButton, kBarX, c.row}});
    EXPECT_NEAR(s.Value(), c.expected, 1e-4) << c.row;
  }
}

TEST(Setter, DrumDragTurnsByRowsNotByRange) {
  // A drag over the whole drum is about half a turn: pi * radius units, whatever the range.
  for (float max : {1000.0f, 5000.0f}) {
    TSetter s;
    Configure(s, -max, max, 0);
    Play(s, {{MouseStep::Press, Qt::LeftButton, kDrumX, 0}, {MouseStep::Move, Qt::LeftButton, kDrumX, 79}});
    EXPECT_LT(s.Value(), -110) << max;
    EXPECT_GT(s.Value(), -std::numbers::pi * 40 - 1e-3) << max;
  }
  // Back to the press row gives back the value the drag started from.
  TSetter s;
  Configure(s, 0, 1000, 0).SetValue(70);
  Play(s, {{MouseStep::Press, Qt::LeftButton, kDrumX, 30},
           {MouseStep::Move, Qt::LeftButton, kDrumX, 60},
           {MouseStep::Move, Qt::LeftButton, kDrumX, 30}});
  EXPECT_NEAR(s.Value(), 70, 1e-3);
}

TEST(Setter, WheelStepsByAHundredthOfTheRange) {
  struct {
    float max;
    int delta;
    float expected;  // from 20
  } cases[] = {
      {100, 120, 21}, {100, -120, 19}, {255, 120, 23},  // 2.55 rounds to 3
      {30, 120, 20},                                    // below 50 the step is 0
      {150, 120, 22}, {250, 120, 22},                   // 1.5 and 2.5 round half to even
      {100, 240, 22}, {100, -360, 17},                  // several notches in one event
  };
  for (auto& c : cases) {
    TSetter s;
    Configure(s, 0, c.max, 20);
    std::string log;
    RecordEvents(s, log);
    WheelNotch(s, c.delta, QPoint(kDrumX, 40));
    EXPECT_EQ(s.Value(), c.expected) << c.max << " " << c.delta;
    EXPECT_EQ(log, "ICF");
  }
}

TEST(WheelSteps, OneStepPerNotchHoweverItIsSplit) {
  struct {
    std::vector<int> deltas;
    std::vector<int> steps;  // after each delta
  } cases[] = {
      {{120, -120}, {1, -1}},
      {{15, 15, 15, 15, 15, 15, 15, 15}, {0, 0, 0, 0, 0, 0, 0, 1}},  // a smooth-scrolling notch
      {{-60, -60, -60}, {0, -1, 0}},
      {{100, 100, 40}, {0, 1, 1}},  // the remainder carries over
      {{90, -30, -90}, {0, 0, -1}},  // turning back drops what went the other way
      {{360}, {3}},
  };
  for (auto& c : cases) {
    WheelSteps wheel;
    std::vector<int> got;
    for (int d : c.deltas) got.push_back(wheel.Add(d));
    EXPECT_EQ(got, c.steps) << ::testing::PrintToString(c.deltas);
  }
}

// A touchpad's notch arrives as many small events, and its sideways scroll
// has no vertical part at all: neither may move the setter more than the notch.
TEST(Setter, WheelCountsNotchesNotEvents) {
  TSetter s;
  Configure(s, 0, 200, 20);  // a step of 2
  std::string log;
  RecordEvents(s, log);
  for (int i = 0; i < 8; ++i) WheelNotch(s, 15, QPoint(kDrumX, 40));
  EXPECT_EQ(s.Value(), 22);
  EXPECT_EQ(log, "ICF");
  log.clear();
  EXPECT_FALSE(Wheel(s, QPoint(-120, 0), QPoint(kDrumX, 40)));  // left for the parent
  EXPECT_EQ(s.Value(), 22);
  EXPECT_EQ(log, "");
}

bool AllTransparent(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

TEST(Setter, EmptyRangeDrawsNothingAndBarGivesTheBound) {
  TSetter s;
  Configure(s, 7, 7, 7);
  EXPECT_TRUE(AllTransparent(s.DrumImage()));
  EXPECT_TRUE(AllTransparent(s.BarImage()));
  Play(s, {{MouseStep::Press, Qt::LeftButton, kBarX, 40}, {MouseStep::Move, Qt::LeftButton, kBarX, 20}});
  EXPECT_EQ(s.Value(), 7);
  WheelNotch(s, 120, QPoint(kDrumX, 40));
  EXPECT_EQ(s.Value(), 7);
}

TEST(Setter, TooLowDrumDrawsNothing) {
  TSetter s;
  s.resize(25, 1);
  s.SetValue(50);
  EXPECT_TRUE(AllTransparent(s.DrumImage()));
  Play(s, {{MouseStep::Press, Qt::LeftButton, kDrumX, 0}, {MouseStep::Move, Qt::LeftButton, kDrumX, 1}});
  EXPECT_EQ(s.Value(), 50);
}

TEST(Setter, WidthSnapsTo20) {
  TSetter s;
  s.resize(10, 80);
  EXPECT_EQ(s.width(), 20);
}

TEST(Setter, Picture) {
  TSetter s;  // 0..100, 80 rows: radius 40
  s.SetHColor(QColor(0, 255, 0));
  s.SetValue0(50);
  const QImage& drum = s.DrumImage();
  // Up to the middle of the range a grey (trunc(0.5 * 128)) at the edges, light
  // grey in the middle, and at value0 a ridge along the top row from x 3 to 12.
  EXPECT_EQ(QColor(drum.pixel(0, 79)), QColor(64, 64, 64));
  EXPECT_EQ(QColor(drum.pixel(0, 40)), QColor(240, 240, 240));
  EXPECT_EQ(QColor(drum.pixel(3, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(drum.pixel(12, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(drum.pixel(13, 0)), QColor(64, 64, 64));
  EXPECT_EQ(QColor(drum.pixel(2, 0)), QColor(64, 64, 64));
  // At the ends: black, and the drum colour.
  s.SetValue(0);
  EXPECT_EQ(QColor(drum.pixel(0, 79)), QColor(0, 0, 0));
  s.SetValue(100);
  EXPECT_EQ(QColor(drum.pixel(0, 79)), QColor(0, 255, 0));
  // The bar's grey column starts at row round(80 - 50 * 80 / 101) = 40.
  s.SetValue(50);
  const QImage& bar = s.BarImage();
  const QColor grey(0x80, 0x80, 0x80);
  EXPECT_EQ(QColor(bar.pixel(0, 39)), QColor(Qt::white));
  EXPECT_EQ(QColor(bar.pixel(0, 40)), grey);
  EXPECT_EQ(QColor(bar.pixel(6, 0)), grey);
  // On screen: drum, a gap of the panel colour, bar.
  const QImage shown = s.grab().toImage();
  EXPECT_EQ(shown.pixel(0, 79), drum.pixel(0, 79));
  EXPECT_EQ(QColor(shown.pixel(kGapX, 10)), s.palette().color(QPalette::Window));
  EXPECT_EQ(QColor(shown.pixel(18, 40)), grey);
}

TEST(Setter, ArrowKeysGoToTheWindow) {
  struct Window : QWidget {
    int keys = 0;
    void keyPressEvent(QKeyEvent*) override { ++keys; }
  } window;
  auto* s = new TSetter(&window);
  s->SetValue(40);
  QTest::keyClick(s, Qt::Key_Up);
  QTest::keyClick(s, Qt::Key_Down);
  EXPECT_EQ(s->Value(), 40);
  EXPECT_EQ(window.keys, 2);
}

TEST(Setter, AbortInAHandlerStaysInsideTheControl) {
  TSetter s;
  s.OnChange = [](QObject*) { throw AbortCommand{}; };
  int finished = 0;
  s.OnFinishChange = [&](QObject*) { ++finished; };
  EXPECT_NO_THROW(Play(s, {{MouseStep::Press, Qt::LeftButton, kBarX, 40}, {MouseStep::Release, Qt::LeftButton, kBarX, 40}}));
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(s.Value(), 50.5f, 1e-4);
}

}  // namespace
}  // namespace plenvu

/*
 * Checks the slider: its default size and colours, the clamping of Value and Value0 to 0..1 with a
 * change event on every write, and which enum values the orientation and direction setters accept.
 * It also covers mouse and wheel gestures, whose events RecordEvents logs as letters, a slider too
 * short to move, and the drawn knob and track. Each case builds a fresh slider, and the mouse
 * events use one column and vary only the row.
 */
#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

#include "tests/framework/controls/control_events.h"
#include "framework/controls/setter_v.h"

namespace plenvu {
namespace {

using O = TSetterOrientation;
// Column 6 of the 12-pixel-wide slider.
constexpr int kX = 6;  // on the track

TEST(SetterV, Defaults) {
  TSetterV s;
  EXPECT_EQ(s.size(), QSize(12, 107));
  EXPECT_EQ(s.Value(), 0);
  EXPECT_EQ(s.Orientation(), O::so_right);
  EXPECT_EQ(s.Direction(), O::so_up);
  EXPECT_EQ(s.SliderColor(), QColor(0, 0, 0));
  EXPECT_EQ(s.LineColor(), QColor(0x80, 0x80, 0x80));
  EXPECT_EQ(s.focusPolicy(), Qt::NoFocus);
}

TEST(SetterV, ValueIsClampedAndEveryWriteFiresChange) {
  struct {
    double write, expected;
  } cases[] = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}, {NAN, 0}};
  for (auto& c : cases) {
    TSetterV s;
    std::string log;
    RecordEvents(s, log);
    s.SetValue(c.write);
    s.SetValue(c.write);
    EXPECT_EQ(s.Value(), c.expected) << c.write;
    EXPECT_EQ(log, "CC");
  }
  TSetterV s;
  std::string log;
  RecordEvents(s, log);
  // Value0 is clamped like Value, 1.7 becoming 1, and it also moves the current value, logging one
  // change.
  s.SetValue0(1.7);
  EXPECT_EQ(s.Value0(), 1);
  EXPECT_EQ(s.Value(), 1);
  EXPECT_EQ(log, "C");
}

TEST(SetterV, OrientationAndDirectionKeepOnlyTheirOwnValues) {
  struct {
    O set, orientation, direction;
  } cases[] = {
      {O::so_left, O::so_left, O::so_down},   {O::so_right, O::so_right, O::so_down},
      {O::so_up, O::so_middle, O::so_up},     {O::so_down, O::so_middle, O::so_down},
      {O::so_middle, O::so_middle, O::so_down},
  };
  // Orientation keeps so_left, so_right and so_middle and turns so_up or so_down into so_middle;
  // Direction keeps so_up and so_down and turns every other value into so_down.
  for (auto& c : cases) {
    TSetterV s;
    s.SetOrientation(c.set);
    s.SetDirection(c.set);
    EXPECT_EQ(s.Orientation(), c.orientation) << int(c.set);
    EXPECT_EQ(s.Direction(), c.direction) << int(c.set);
  }
}

struct Step {
  enum Kind { Press, Move, Release } kind;
  Qt::MouseButton button;
  int y;
};

TEST(SetterV, Mouse) {
  // 107 rows: the knob centre travels over rows 3..103; at 0.5 (so_up) it is on row 53.
  constexpr auto L = Qt::LeftButton, R = Qt::RightButton;
  // With so_up, row r gives (103 - r) / 100: row 13 gives 0.9, row 90 gives 0.13 and row 70 gives
  // 0.33. With so_down it is (r - 3) / 100, so row 23 gives 0.2.
  struct {
    const char* name;
    O direction;
    std::initializer_list<Step> steps;
    const char* events;
    double value;
  } cases[] = {
      {"knob dragged", O::so_up, {{Step::Press, L, 53}, {Step::Move, L, 33}, {Step::Move, L, 13}, {Step::Release, L, 13}},
       "ICCF", 0.9},
      {"knob pressed and let go", O::so_up, {{Step::Press, L, 55}, {Step::Release, L, 55}}, "IF", 0.5},
      {"track clicked away from the knob", O::so_up, {{Step::Press, L, 90}, {Step::Release, L, 90}}, "ICF", 0.13},
      {"track: the release row counts", O::so_up, {{Step::Press, L, 90}, {Step::Move, L, 80}, {Step::Release, L, 70}},
       "ICF", 0.33},
      {"right press resets", O::so_up, {{Step::Press, R, 90}, {Step::Release, R, 90}}, "ICF", 0.2},
      {"downwards: track clicked", O::so_down, {{Step::Press, L, 23}, {Step::Release, L, 23}}, "ICF", 0.2},
      {"downwards: knob dragged past the end", O::so_down,
       {{Step::Press, L, 51}, {Step::Move, L, 150}, {Step::Release, L, 150}}, "ICF", 1},
  };
  for (auto& c : cases) {
    TSetterV s;
    s.SetDirection(c.direction);
    // 0.2 is the value that a right press restores.
    s.SetValue0(0.2);
    s.SetValue(0.5);
    std::string log;
    RecordEvents(s, log);
    for (const Step& m : c.steps) {
      const QPoint pos(kX, m.y);
      if (m.kind == Step::Press) QTest::mousePress(&s, m.button, {}, pos);
      if (m.kind == Step::Move) QTest::mouseMove(&s, pos);
      if (m.kind == Step::Release) QTest::mouseRelease(&s, m.button, {}, pos);
    }
    EXPECT_EQ(log, c.events) << c.name;
    EXPECT_NEAR(s.Value(), c.value, 1e-9) << c.name;
  }
}

TEST(SetterV, WheelStepsOneRow) {
  for (int delta : {120, -120}) {
    TSetterV s;
    s.SetValue(0.5);
    std::string log;
    RecordEvents(s, log);
    WheelNotch(s, delta, QPoint(kX, 10));
    // One notch moves the value by 0.01, one row of the 100-row travel, in the sign of the delta.
    EXPECT_NEAR(s.Value(), delta > 0 ? 0.51 : 0.49, 1e-12);
    EXPECT_EQ(log, "ICF");
  }
}

TEST(SetterV, WheelCountsNotchesNotEvents) {
  TSetterV s;
  s.SetValue(0.5);
  std::string log;
  RecordEvents(s, log);
  // Eight events of -15 add up to one notch of -120: the value moves once, and a single I, C, F
  // sequence is logged.
  for (int i = 0; i < 8; ++i) WheelNotch(s, -15, QPoint(kX, 10));
  EXPECT_NEAR(s.Value(), 0.49, 1e-12);
  EXPECT_EQ(log, "ICF");
  log.clear();
  // A purely horizontal scroll is not taken: Wheel returns false, the value stays and nothing is
  // logged.
  EXPECT_FALSE(Wheel(s, QPoint(120, 0), QPoint(kX, 10)));
  EXPECT_NEAR(s.Value(), 0.49, 1e-12);
  EXPECT_EQ(log, "");
}

TEST(SetterV, TooShortSliderDrawsNothingAndGivesZero) {
  TSetterV s;
  s.resize(12, 6);
  s.SetValue(0.5);
  // At 6 rows the knob has no travel: the wheel leaves 0.5 alone, a drag yields 0, and the picture
  // is one colour.
  WheelNotch(s, 120, QPoint(kX, 3));
  EXPECT_EQ(s.Value(), 0.5);
  QTest::mousePress(&s, Qt::LeftButton, {}, QPoint(kX, 3));
  QTest::mouseMove(&s, QPoint(kX, 5));
  QTest::mouseRelease(&s, Qt::LeftButton, {}, QPoint(kX, 5));
  EXPECT_EQ(s.Value(), 0);
  const QImage image = s.grab().toImage();
  const QRgb background = image.pixel(0, 0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), background) << x << "," << y;
}

TEST(SetterV, Picture) {
  struct {
    O orientation;
    QPoint black[4];
    QPoint background[2];
  } cases[] = {
      // Knob on rows 50..56, columns 3..8; the arrow point one pixel out of the marks.
      {O::so_right, {{3, 50}, {8, 56}, {10, 52}, {11, 53}}, {{11, 52}, {0, 53}}},
      {O::so_left, {{3, 50}, {2, 51}, {1, 54}, {0, 53}}, {{0, 52}, {11, 53}}},
      {O::so_middle, {{2, 51}, {9, 55}, {1, 52}, {10, 54}}, {{0, 53}, {11, 53}}},
  };
  for (auto& c : cases) {
    TSetterV s;
    s.SetOrientation(c.orientation);
    s.SetValue(0.5);
    const QImage image = s.grab().toImage();
    const QColor background = s.palette().color(QPalette::Window);
    for (QPoint p : c.black) EXPECT_EQ(QColor(image.pixel(p)), QColor(Qt::black)) << int(c.orientation) << " " << p.x() << "," << p.y();
    for (QPoint p : c.background) EXPECT_EQ(QColor(image.pixel(p)), background) << int(c.orientation) << " " << p.x() << "," << p.y();
    // Grey pixels at (5,0) and (6,106) show that the line reaches both the top and the bottom row.
    EXPECT_EQ(QColor(image.pixel(5, 0)), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(QColor(image.pixel(6, 106)), QColor(0x80, 0x80, 0x80));
    const QColor centre = c.orientation == O::so_middle ? QColor(181, 230, 29) : QColor(Qt::black);
    // The knob's centre pixel is black, except with so_middle, where it takes a different fill.
    EXPECT_EQ(QColor(image.pixel(5, 53)), centre);
  }
}

}  // namespace
}  // namespace plenvu

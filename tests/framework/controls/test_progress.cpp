#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "framework/controls/gauge.h"
#include "framework/controls/progress.h"

namespace plenvu {
namespace {

TEST(Gauge, Text) {
  struct {
    int max, progress;
    const char* prefix;
    bool asValue;
    const char* text;
  } cases[] = {
      {10, 3, "HDR: ", true, "HDR: 3/10"}, {10, 3, "", false, "30%"}, {3, 2, "", false, "66%"},
      {0, 0, "", false, "0%"},  // an empty range is 0 done, not a division by zero
      {3, 5, "", true, "3/3"},  // the position stays within the range
      {10, -2, "", true, "0/10"},
  };
  for (auto& c : cases) {
    TQelGauge g;
    g.SetMaxValue(c.max);
    g.SetProgress(c.progress);
    g.SetAddText(c.prefix);
    g.SetShowAsValue(c.asValue);
    EXPECT_EQ(g.Text(), c.text);
  }
}

TEST(Gauge, Picture) {
  TQelGauge g;
  g.resize(145, 22);
  g.SetMaxValue(10);
  g.SetProgress(3);
  g.SetShowText(false);
  // A single border leaves a black frame; 30% of the 143 inner columns is 42.
  QImage image = g.Picture();
  EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(42, 1)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(43, 1)), QColor(Qt::white));
  // The text inverts whatever lies under it.
  g.SetShowText(true);
  EXPECT_NE(g.Picture(), image);
  // A full vertical bar stops one row short of the top.
  g.SetShowText(false);
  g.SetKind(TGaugeKind::gkVerticalBar);
  g.SetProgress(10);
  image = g.Picture();
  EXPECT_EQ(QColor(image.pixel(5, 1)), QColor(Qt::white));
  EXPECT_EQ(QColor(image.pixel(5, 2)), QColor(Qt::black));
}

TEST(Progress, WithoutOwnerOpensCentredOnTheScreenAndOnTop) {
  TProgress progress;
  QWidget& form = progress.Form();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.size(), QSize(TProgress::kWidth, TProgress::kHeight));
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 72, screen.height() / 2 - 11));
  EXPECT_EQ(progress.Gauge().size(), form.size());
}

TEST(Progress, WithOwnerOpensCentredOnIt) {
  QWidget owner;
  owner.setGeometry(100, 80, 400, 300);
  TProgress progress(&owner);
  EXPECT_EQ(progress.Form().pos(), owner.mapToGlobal(QPoint(200 - 72, 150 - 11)));
}

TEST(Progress, StepsReadAsPrefixPositionAndMaximum) {
  QPointer<QWidget> form;
  {
    TProgress progress;
    form = &progress.Form();
    progress.SetAddText("HDR: ");
    progress.SetMaximum(10);
    for (int i = 0; i < 3; ++i) progress.StepIt();
    EXPECT_EQ(progress.Gauge().Text(), "HDR: 3/10");
  }
  EXPECT_TRUE(form.isNull());  // the window goes with the gauge
}

TEST(Progress, RunnerKeepsOneWindowFromStartToEnd) {
  ProgressRunner runner(nullptr);
  runner.Step(3);  // before any pass: nothing to step
  EXPECT_EQ(runner.Current(), nullptr);
  runner.Start("HDR: ", 20);
  ASSERT_NE(runner.Current(), nullptr);
  EXPECT_EQ(runner.Current()->Gauge().Text(), "HDR: 0/20");
  runner.Step(5);
  EXPECT_EQ(runner.Current()->Gauge().Text(), "HDR: 5/20");
  runner.Start("HDR: ", 4);  // a new pass replaces an unfinished one
  EXPECT_EQ(runner.Current()->Gauge().Text(), "HDR: 0/4");
  runner.End();
  EXPECT_EQ(runner.Current(), nullptr);
  runner.End();
}

}  // namespace
}  // namespace plenvu

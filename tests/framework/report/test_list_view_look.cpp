#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include "framework/report/list_view.h"
#include "tests/framework/report/list_view_support.h"

namespace plenvu {
namespace {

// The longest horizontal line of dark pixels in `rect`: an underline is
// longer than any stroke of "r0".
int LongestDarkLine(const QImage& image, const QRect& rect) {
  int best = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(), run = 0; x <= r.right(); ++x) {
      run = image.pixelColor(x, y).lightness() < 128 ? run + 1 : 0;
      best = std::max(best, run);
    }
  return best;
}

// The view and a line edit in one active window: the focus can go to either.
struct Window {
  QWidget window;
  TQelListView* view = new TQelListView;
  QLineEdit* other = new QLineEdit;
  explicit Window(int rows) {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(view);
    layout->addWidget(other);
    Report(*view, rows);
    window.resize(340, 260);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST(ListViewLook, BorderStyleFramesTheView) {
  for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsIcon}) {
    TQelListView view;
    Report(view, 1);
    view.SetViewStyle(style);
    const QColor base = view.View()->palette().color(QPalette::Base);
    auto leftEdge = [&] { return view.grab().toImage().pixelColor(0, view.height() - 20); };
    EXPECT_EQ(view.BorderStyle(), TBorderStyle::bsSingle);
    EXPECT_NE(leftEdge(), base) << int(style);
    view.SetBorderStyle(TBorderStyle::bsNone);
    EXPECT_EQ(leftEdge(), base) << int(style);
    view.SetBorderStyle(TBorderStyle::bsSingle);
    EXPECT_NE(leftEdge(), base) << int(style);
  }
}

// Without the focus the selection is hidden, or with HideSelection off drawn
// in the inactive colours; with the focus it is the highlight.
TEST(ListViewLook, HideSelectionWithoutTheFocus) {
  enum Shown { highlight, inactive, none };
  const struct {
    bool hide, focused;
    Shown shown;
  } cases[] = {{true, true, highlight}, {true, false, none}, {false, true, highlight}, {false, false, inactive}};
  for (const auto& c : cases) {
    Window w(2);
    TQelListView& view = *w.view;
    view.SetHideSelection(c.hide);
    view.SetSelected(view.Items()[1]);
    if (c.focused) view.View()->setFocus();
    else w.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.View()->hasFocus() == c.focused; }));
    const QPalette palette = view.View()->palette();
    const QImage image = Viewport(view);
    const int lit = Count(image, Cell(view, 1), [&](QColor p) { return p == palette.color(QPalette::Active, QPalette::Highlight); });
    const int grey = Count(image, Cell(view, 1), [&](QColor p) { return p == palette.color(QPalette::Button); });
    EXPECT_EQ(lit > 100, c.shown == highlight) << c.hide << c.focused;
    EXPECT_EQ(grey > 100, c.shown == inactive) << c.hide << c.focused;
  }
}

// HotTrack: a row the pointer rests on is selected after HoverTime.
TEST(ListViewLook, HotTrackSelectsTheRowThePointerRestsOn) {
  for (bool hot : {false, true}) {
    Window w(3);
    TQelListView& view = *w.view;
    view.SetHotTrack(hot);
    view.SetHoverTime(30);
    std::vector<std::string> events;
    view.OnSelectItem = [&](TQelListItem* it, bool on) { events.push_back(it->Caption() + (on ? " tak" : " nie")); };
    QWidget* viewport = view.View()->viewport();
    QTest::mouseMove(viewport, QPoint(10, viewport->height() - 5));  // below the rows
    QTest::mouseMove(viewport, Cell(view, 2).center());
    QTest::qWait(300);
    EXPECT_EQ(view.Items()[2]->Selected(), hot);
    EXPECT_EQ(events, hot ? std::vector<std::string>{"r2 tak"} : std::vector<std::string>{});
  }
}

// HotTrackStyles: the hand over rows, the row under the pointer or the others underlined.
TEST(ListViewLook, HotTrackStylesUnderlineAndHand) {
  const struct {
    TListHotTrackStyles styles;
    bool hand, hotUnderlined, coldUnderlined;
  } cases[] = {{0, false, false, false},
               {htHandPoint, true, false, false},
               {htUnderlineHot, false, true, false},
               {htUnderlineCold, false, false, true},
               {htHandPoint | htUnderlineHot | htUnderlineCold, true, true, true}};
  for (const auto& c : cases) {
    Window w(2);
    TQelListView& view = *w.view;
    view.SetHotTrackStyles(c.styles);
    QWidget* viewport = view.View()->viewport();
    QTest::mouseMove(viewport, Cell(view, 0).center());
    EXPECT_EQ(viewport->cursor().shape() == Qt::PointingHandCursor, c.hand) << c.styles;
    const QImage image = Viewport(view);
    EXPECT_EQ(LongestDarkLine(image, Cell(view, 0)) >= 9, c.hotUnderlined) << c.styles;
    EXPECT_EQ(LongestDarkLine(image, Cell(view, 1)) >= 9, c.coldUnderlined) << c.styles;
    // Off the rows the pointer is the arrow again.
    QTest::mouseMove(viewport, QPoint(10, viewport->height() - 5));
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor) << c.styles;
  }
}

// IconOptions: icons along the top (rows) or the left (columns).
TEST(ListViewLook, IconArrangement) {
  for (TViewStyle style : {TViewStyle::vsIcon, TViewStyle::vsSmallIcon}) {
    for (TIconArrangement along : {TIconArrangement::iaTop, TIconArrangement::iaLeft}) {
      TQelListView view;
      Report(view, 6);
      view.SetViewStyle(style);
      view.SetIconOptions({along, false, true});
      Viewport(view);
      const QRect first = Cell(view, 0), second = Cell(view, 1);
      if (along == TIconArrangement::iaTop) {
        EXPECT_EQ(second.top(), first.top()) << int(style);
        EXPECT_GT(second.left(), first.left()) << int(style);
      } else {
        EXPECT_EQ(second.left(), first.left()) << int(style);
        EXPECT_GT(second.top(), first.top()) << int(style);
      }
    }
  }
}

}  // namespace
}  // namespace plenvu

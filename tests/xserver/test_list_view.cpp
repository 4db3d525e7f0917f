#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolTip>
#include <QTreeView>

#include <set>

#include "framework/report/list_view.h"
#include "xserver/x_fixture.h"

namespace plenvu {
namespace {

constexpr uint32_t kF2 = 0xffbf, kReturn = 0xff0d;  // keysyms
constexpr int kLeft = 1, kRight = 3;                // pointer buttons

// A list view as a window of its own, driven with the X server's pointer and keys.
class RealListView : public RealWindows {
 protected:
  // A report view with the columns `columns` and one row per entry of
  // `rows`: the caption, then the sub-items.
  void Fill(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    view.SetViewStyle(TViewStyle::vsReport);
    view.resize(460, 260);
    for (const std::string& caption : columns) {
      TQelListColumn* column = view.Columns().Add();
      column->SetCaption(caption);
      column->SetWidth(130);
    }
    for (const auto& row : rows) {
      TQelListItem* it = view.Items().Add();
      it->SetCaption(row[0]);
      for (std::size_t i = 1; i < row.size(); ++i) it->AddSubItem(row[i]);
    }
  }

  // Shown where Qt has it and holding the user's keys.
  void Show() {
    view.show();
    ASSERT_TRUE(WaitFor([&] {
      XProbe::SyncQt();
      return Shown(view) && x.Origin(XProbe::Id(view)) == view.mapToGlobal(QPoint(0, 0));
    })) << "the list view never came up where Qt has it";
    x.Activate(XProbe::Id(view));
    ASSERT_TRUE(WaitFor([&] { return view.isActiveWindow(); }));
  }

  QHeaderView& Header() { return *static_cast<QTreeView*>(view.View())->header(); }
  // The middle of a column's header, on the screen.
  QPoint Section(int logical) {
    QHeaderView& h = Header();
    return h.viewport()->mapToGlobal(
        QPoint(h.sectionViewportPosition(logical) + h.sectionSize(logical) / 2, h.height() / 2));
  }
  // The middle of a cell, on the screen.
  QPoint Cell(int row, int column) {
    QAbstractItemView& v = *view.View();
    return v.viewport()->mapToGlobal(v.visualRect(v.model()->index(row, column)).center());
  }
  // The pointer dragged with the left button in small steps, as a hand does;
  // `midway` runs while the button is still down over the target.
  void Drag(QPoint from, QPoint to, const std::function<void()>& midway = {}) {
    x.MovePointer(from);
    QTest::qWait(50);
    x.Press(kLeft);
    for (int step = 1; step <= 10; ++step) {
      QTest::qWait(30);
      x.MovePointer(from + (to - from) * step / 10);
    }
    QTest::qWait(100);
    if (midway) midway();
    x.Release(kLeft);
    QTest::qWait(100);
  }
  std::vector<std::string> Captions() {
    std::vector<std::string> out;
    for (int i = 0; i < view.Items().Count(); ++i) out.push_back(view.Items()[i]->Caption());
    return out;
  }

  TQelListView view;
};

TEST_F(RealListView, HeaderClicksAndColumnDrag) {
  Fill({"Nazwa", "Opis", "Rozmiar"}, {{"a", "x", "1"}, {"b", "y", "2"}});
  Show();
  std::vector<std::string> events;
  QPoint rightClickAt;
  view.OnColumnClick = [&](TQelListColumn* c) { events.push_back("klik " + c->Caption()); };
  view.OnColumnRightClick = [&](TQelListColumn* c, QPoint point) {
    events.push_back("prawy " + c->Caption());
    rightClickAt = point;
  };
  view.OnColumnDragged = [&] { events.push_back("przesunięta"); };

  x.Click(Section(1), kLeft);
  ASSERT_TRUE(WaitFor([&] { return events.size() == 1; })) << "the header click never came";
  x.Click(Section(2), kRight);
  ASSERT_TRUE(WaitFor([&] { return events.size() == 2; })) << "the right click never came";
  EXPECT_EQ(events, (std::vector<std::string>{"klik Opis", "prawy Rozmiar"}));
  EXPECT_EQ(view.mapToGlobal(rightClickAt), Section(2));

  // Without FullDrag the columns stay where they are.
  Drag(Section(0), Section(2) + QPoint(40, 0));
  EXPECT_EQ(Header().visualIndex(0), 0);
  EXPECT_EQ(events.size(), 2u);

  // With it the column follows the pointer and lands where it is let go.
  view.SetFullDrag(true);
  bool followed = false;
  Drag(Section(0), Section(2) + QPoint(40, 0), [&] {
    const int pointer = Header().viewport()->mapFromGlobal(Section(2) + QPoint(40, 0)).x();
    for (const QLabel* moving : Header().viewport()->findChildren<QLabel*>())
      followed |= moving->isVisible() && moving->geometry().left() <= pointer && pointer <= moving->geometry().right();
    Shot("list-view-column-drag", x.Grab(XProbe::Id(view)));
  });
  EXPECT_TRUE(followed) << "no picture of the column under the pointer while it was dragged";
  ASSERT_TRUE(WaitFor([&] { return events.size() == 3; })) << "OnColumnDragged never came";
  EXPECT_EQ(events.back(), "przesunięta");
  EXPECT_EQ(Header().visualIndex(0), 2);

  // ColumnClick off: the header does not react to the left button.
  view.SetColumnClick(false);
  x.Click(Section(1), kLeft);
  QTest::qWait(300);
  EXPECT_EQ(events.size(), 3u);
}

TEST_F(RealListView, F2OnASubItemRenamesTheRow) {
  Fill({"Nazwa", "Opis"}, {{"a", "x"}, {"b", "y"}});
  Show();
  std::vector<int> asked;
  view.OnEditing = [&](TQelListItem* it, bool&) { asked.push_back(it->Index()); };
  x.Click(Cell(1, 1), kLeft);
  ASSERT_TRUE(WaitFor([&] { return view.View()->currentIndex() == view.View()->model()->index(1, 1); }));
  x.Key(kF2);
  ASSERT_TRUE(WaitFor([&] { return view.View()->findChild<QLineEdit*>() != nullptr; })) << "F2 opened no editor";
  EXPECT_EQ(asked, std::vector<int>{1});
  Shot("list-view-f2", x.Grab(XProbe::Id(view)));
  for (char c : std::string("nowy")) x.Key(uint32_t(c));
  x.Key(kReturn);
  EXPECT_TRUE(WaitFor([&] { return view.Items()[1]->Caption() == "nowy"; }))
      << "caption: " << view.Items()[1]->Caption();
  EXPECT_EQ(view.Items()[1]->SubItems()[0], "y");
}

TEST_F(RealListView, InfoTipFollowsThePointer) {
  Fill({"Nazwa", "Opis"}, {{"a", "x"}, {"b", "y"}});
  Show();
  view.OnInfoTip = [](TQelListItem* it, std::string& tip) {
    if (it->Index() == 1) tip = "Plik " + it->Caption() + ", opis " + it->SubItems()[0];
  };
  x.MovePointer(Cell(1, 0) + QPoint(-5, 0));
  QTest::qWait(50);
  x.MovePointer(Cell(1, 0));
  ASSERT_TRUE(WaitFor([] { return QToolTip::isVisible(); })) << "no tip over the row";
  EXPECT_EQ(QToolTip::text().toStdString(), "Plik b, opis y");
  const QWidget* tip = nullptr;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "qtooltip_label" && w->isVisible()) tip = w;
  ASSERT_NE(tip, nullptr);
  // On the screen just as the tip draws itself.
  const QImage drawn = const_cast<QWidget*>(tip)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage screen;
  EXPECT_TRUE(WaitFor([&] {
    XProbe::SyncQt();
    screen = x.Grab(x.Root()).copy(tip->geometry());
    return screen == drawn;
  })) << "the tip is not on the screen";
  Shot("list-view-tip", screen);
  // Over a row without a tip the tip goes.
  x.MovePointer(Cell(0, 0));
  EXPECT_TRUE(WaitFor([] { return !QToolTip::isVisible(); }));
}

// A header click sorts by its column: the clicked row stays selected and
// current, and the sorting adds nothing to the event log.
TEST_F(RealListView, SortingByHeaderKeepsTheSelectionQuietly) {
  Fill({"Nazwa", "Rozmiar"}, {{"c", "3"}, {"a", "2"}, {"d", "1"}, {"b", "4"}});
  Show();
  int sortColumn = 0;
  view.OnColumnClick = [&](TQelListColumn* c) {
    sortColumn = c->Index();
    view.AlphaSort();
  };
  view.OnCompare = [&](TQelListItem* a, TQelListItem* b, int, int& compare) {
    auto text = [&](TQelListItem* it) { return sortColumn == 0 ? it->Caption() : it->SubItems()[0]; };
    compare = text(a).compare(text(b));
  };
  std::vector<std::string> log;
  view.OnSelectItem = [&](TQelListItem* it, bool on) { log.push_back(it->Caption() + (on ? " tak" : " nie")); };
  view.OnChanging = [&](TQelListItem* it, TItemChange, bool&) { log.push_back(it->Caption() + " zmiana?"); };

  x.Click(Cell(0, 0), kLeft);
  ASSERT_TRUE(WaitFor([&] { return view.Selected() == view.Items()[0]; })) << "the click selected nothing";
  const std::vector<std::string> clicked = {"c zmiana?", "c tak"};
  EXPECT_EQ(log, clicked);

  const struct {
    int column;
    std::vector<std::string> order;
  } cases[] = {{1, {"d", "a", "c", "b"}}, {0, {"a", "b", "c", "d"}}, {1, {"d", "a", "c", "b"}}};
  for (const auto& c : cases) {
    x.Click(Section(c.column), kLeft);
    EXPECT_TRUE(WaitFor([&] { return Captions() == c.order; })) << "column " << c.column;
    std::set<std::string> selected;
    for (int i = 0; i < view.Items().Count(); ++i)
      if (view.Items()[i]->Selected()) selected.insert(view.Items()[i]->Caption());
    EXPECT_EQ(selected, std::set<std::string>{"c"}) << "column " << c.column;
    ASSERT_TRUE(view.View()->currentIndex().isValid());
    EXPECT_EQ(view.Items()[view.View()->currentIndex().row()]->Caption(), "c") << "column " << c.column;
    EXPECT_EQ(log, clicked) << "column " << c.column;
  }
  Shot("list-view-sorted", x.Grab(XProbe::Id(view)));
}

// Icons the user drags stay where they are put while rows come, unless
// AutoArrange keeps them in their order along the top.
TEST_F(RealListView, DraggedIconsAndAutoArrange) {
  for (bool autoArrange : {false, true}) {
    TQelListView icons;
    icons.resize(460, 300);
    for (const char* c : {"a", "b", "c"}) icons.Items().Add()->SetCaption(c);
    icons.SetIconOptions({TIconArrangement::iaTop, autoArrange, true});
    icons.SetViewStyle(TViewStyle::vsIcon);
    icons.show();
    ASSERT_TRUE(WaitFor([&] {
      XProbe::SyncQt();
      return Shown(icons) && x.Origin(XProbe::Id(icons)) == icons.mapToGlobal(QPoint(0, 0));
    }));
    x.Activate(XProbe::Id(icons));
    ASSERT_TRUE(WaitFor([&] { return icons.isActiveWindow(); }));
    QAbstractItemView& v = *icons.View();
    auto place = [&] { return v.visualRect(v.model()->index(0, 0)).topLeft(); };
    const QPoint home = place();
    const QPoint shift(200, 150);
    const QPoint from = v.viewport()->mapToGlobal(v.visualRect(v.model()->index(0, 0)).center());
    x.QueueDrag(from, from + shift, kLeft);
    QTest::qWait(800);
    if (!autoArrange) {
      EXPECT_TRUE(WaitFor([&] { return place() != home; })) << "the icon did not move";
    }
    icons.Items().Add()->SetCaption("d");
    QTest::qWait(200);
    Shot(autoArrange ? "list-view-icons-arranged" : "list-view-icons-moved", x.Grab(XProbe::Id(icons)));
    if (autoArrange) {
      EXPECT_EQ(place(), home);
    } else {
      EXPECT_LT((place() - (home + shift)).manhattanLength(), 30) << place().x() << "," << place().y();
    }
  }
}

}  // namespace
}  // namespace plenvu

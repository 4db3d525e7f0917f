/*
 * Tests TQelListView's header click events, column moving, F2 renaming, editor clean-up across
 * view styles, and sorting. Header reaches the report view's QHeaderView, and SectionCentre gives
 * a point inside a header section for simulated clicks. The sort test is driven by a table of
 * cases. Each case starts from a fresh view with rows "c", "a", "d", "b", sets a selection and a
 * current row, then records selection and change events while it acts. The final order, selection,
 * current row and events are compared with the case's expectations.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <set>

#include "framework/report/list_view.h"
#include "tests/framework/report/list_view_support.h"

namespace plenvu {
namespace {

// Assumes the report style, where View() is a QTreeView. The static_cast is not checked.
QHeaderView& Header(TQelListView& view) { return *static_cast<QTreeView*>(view.View())->header(); }

// Returns the middle of a section in the header viewport's coordinates. A section at x 100 with
// size 80 gives x 140, at half the header's height.
QPoint SectionCentre(QHeaderView& header, int section) {
  return QPoint(header.sectionViewportPosition(section) + header.sectionSize(section) / 2, header.height() / 2);
}

TEST(ListViewHeader, ClicksReachTheColumnEvents) {
  TQelListView view;
  Report(view, {"a", "b"});
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QHeaderView& header = Header(view);
  std::vector<std::string> events;
  view.OnColumnClick = [&](TQelListColumn* column) { events.push_back("klik " + column->Caption()); };
  view.OnColumnRightClick = [&](TQelListColumn* column, QPoint point) {
    events.push_back("prawy " + column->Caption());
    // The right-click point reaches the handler mapped from header coordinates into the view's own
    // coordinates.
    EXPECT_EQ(point, header.mapTo(&view, SectionCentre(header, 1)));
  };
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, SectionCentre(header, 1));
  QTest::mouseClick(header.viewport(), Qt::RightButton, {}, SectionCentre(header, 1));
  // Section 1 is captioned "Opis" and section 0 "Nazwa", so both clicks name the second column.
  EXPECT_EQ(events, (std::vector<std::string>{"klik Opis", "prawy Opis"}));

  // ColumnClick off: the header does not react to a left click; the right
  // button still tells of its column.
  events.clear();
  view.SetColumnClick(false);
  // With ColumnClick off, the Qt header's sections are no longer clickable, so left clicks are
  // dropped.
  EXPECT_FALSE(header.sectionsClickable());
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, SectionCentre(header, 0));
  EXPECT_TRUE(events.empty());
  QTest::mouseClick(header.viewport(), Qt::RightButton, {}, SectionCentre(header, 1));
  EXPECT_EQ(events, std::vector<std::string>{"prawy Opis"});
  events.clear();
  view.SetColumnClick(true);
  QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, SectionCentre(header, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"klik Nazwa"}));
}

// FullDrag is off by default. Turning it on makes every header section movable, the first one
// included.
TEST(ListViewHeader, ColumnsMoveOnlyWithFullDrag) {
  TQelListView view;
  Report(view, {"a"});
  QHeaderView& header = Header(view);
  EXPECT_FALSE(view.FullDrag());
  EXPECT_FALSE(header.sectionsMovable());
  view.SetFullDrag(true);
  EXPECT_TRUE(header.sectionsMovable());
  EXPECT_TRUE(header.isFirstSectionMovable());
}

// F2 renames the current row even when one of its sub-item cells is current;
// OnEditing is asked first.
TEST(ListView, F2EditsTheCaptionFromASubItemCell) {
  TQelListView view;
  Report(view, {"a", "b"});
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QAbstractItemView& v = *view.View();
  std::vector<int> asked;
  bool allow = false;
  view.OnEditing = [&](TQelListItem* it, bool& a) {
    asked.push_back(it->Index());
    a = allow;
  };
  v.setFocus();
  // The current cell is row 1's sub-item column. F2 still renames row 1's caption, after asking
  // OnEditing.
  v.setCurrentIndex(v.model()->index(1, 1));
  QTest::keyClick(&v, Qt::Key_F2);
  EXPECT_EQ(asked, std::vector<int>{1});
  // The refused request leaves no editor open.
  EXPECT_EQ(v.findChild<QLineEdit*>(), nullptr);

  allow = true;
  QTest::keyClick(&v, Qt::Key_F2);
  EXPECT_EQ(asked, (std::vector<int>{1, 1}));
  QLineEdit* editor = v.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  // The editor opens on the caption "b", not on the sub-item text.
  EXPECT_EQ(editor->text(), "b");
  editor->selectAll();
  QTest::keyClicks(editor, "nowy");
  QTest::keyClick(editor, Qt::Key_Return);  // the delegate commits on its next turn
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.Items()[1]->Caption() == "nowy"; }, 2000));
  // Only the caption changes, and the sub-item keeps "sb".
  EXPECT_EQ(view.Items()[1]->SubItems()[0], "sb");
}

// Each view of the control closes its own editors: an edit leaves no warning
// of Qt's about editors of another view.
TEST(ListView, EditsLeaveNoForeignEditorWarning) {
  // Static so that the capture-less lambda below can reach it and still convert to a
  // QtMessageHandler function pointer.
  static std::vector<std::string> warnings;
  warnings.clear();
  // Collects only messages that mention QAbstractItemView. The previous handler is restored after
  // both edits.
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
    if (m.contains("QAbstractItemView")) warnings.push_back(m.toStdString());
  });
  TQelListView view;
  Report(view, {"a"});
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The same edit-and-commit runs in report and then list style. Each style's own view must close
  // its editor within 2000 ms.
  for (TViewStyle style : {TViewStyle::vsReport, TViewStyle::vsList}) {
    view.SetViewStyle(style);
    QAbstractItemView& v = *view.View();
    v.edit(v.model()->index(0, 0));
    QLineEdit* editor = v.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(style == TViewStyle::vsReport ? "raport" : "lista");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v.findChild<QLineEdit*>() == nullptr; }, 2000));
  }
  qInstallMessageHandler(previous);
  // The list-style edit commits last, so its text is the final caption.
  EXPECT_EQ(view.Items()[0]->Caption(), "lista");
  EXPECT_EQ(warnings, std::vector<std::string>{});
}

// Sorting moves the rows under their selection and focus: the same rows stay
// selected and current, and no selection event or OnChanging comes of it.
TEST(ListViewSort, KeepsSelectionAndFocusWithoutEvents) {
  struct Case {
    const char* what;
    bool multi;
    std::function<void(TQelListView&)> act;
    std::vector<std::string> order;
    // Events expected from the act itself, compared exactly with what the handlers record.
    std::vector<std::string> extra_events;  // besides those of the act itself
  };
  const std::vector<Case> cases = {
      {"sort type set", false, [](TQelListView& v) { v.SetSortType(TSortType::stText); }, {"a", "b", "c", "d"}, {}},
      {"sort type set, several selected", true, [](TQelListView& v) { v.SetSortType(TSortType::stBoth); },
       {"a", "b", "c", "d"}, {}},
      {"rename that re-sorts", false,
       [](TQelListView& v) {
         v.SetSortType(TSortType::stText);
         v.Items()[0]->SetCaption("e");
       },
       {"b", "c", "d", "e"}, {"a tekst?", "e tekst"}},
      {"end of an update", true,
       [](TQelListView& v) {
         v.Items().BeginUpdate();
         v.SetSortType(TSortType::stText);
         v.Items().EndUpdate();
       },
       {"a", "b", "c", "d"}, {}},
  };
  for (const Case& c : cases) {
    TQelListView view;
    Report(view, {"c", "a", "d", "b"});
    view.SetMultiSelect(c.multi);
    QAbstractItemView& v = *view.View();
    // ClearAndSelect with Rows both selects row 0 ("c") and makes it current, before any handler
    // is installed.
    v.selectionModel()->setCurrentIndex(v.model()->index(0, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);  // "c"
    // In multi-select cases "d" is selected too, so two rows must survive the sort.
    if (c.multi) view.Items()[2]->SetSelected(true);  // "d"
    std::vector<std::string> events;
    view.OnSelectItem = [&](TQelListItem* it, bool on) { events.push_back(it->Caption() + (on ? " tak" : " nie")); };
    view.OnChanging = [&](TQelListItem* it, TItemChange change, bool& allow) {
      events.push_back(it->Caption() + (change == TItemChange::ctText ? " tekst?" : " stan?"));
      // State changes are vetoed. If sorting went through the selection-change path, the selection
      // would be lost and "stan?" events recorded.
      allow = change != TItemChange::ctState;  // the selection may not change
    };
    view.OnChange = [&](TQelListItem* it, TItemChange change) {
      events.push_back(it->Caption() + (change == TItemChange::ctText ? " tekst" : " stan"));
    };
    c.act(view);
    std::vector<std::string> order;
    std::set<std::string> selected;
    for (int i = 0; i < view.Items().Count(); ++i) {
      order.push_back(view.Items()[i]->Caption());
      if (view.Items()[i]->Selected()) selected.insert(view.Items()[i]->Caption());
    }
    EXPECT_EQ(order, c.order) << c.what;
    const std::set<std::string> wanted = c.multi ? std::set<std::string>{"c", "d"} : std::set<std::string>{"c"};
    EXPECT_EQ(selected, wanted) << c.what;
    ASSERT_TRUE(v.currentIndex().isValid()) << c.what;
    EXPECT_EQ(view.Items()[v.currentIndex().row()]->Caption(), "c") << c.what;
    // Only the rename case expects events: "a tekst?" then "e tekst". The re-sort itself adds
    // none.
    EXPECT_EQ(events, c.extra_events) << c.what;
  }
}

// Without OnCompare rows compare by caption whatever the sort type; AlphaSort
// sorts once even without one.
TEST(ListViewSort, WithoutCompareHandlerByCaption) {
  for (TSortType type : {TSortType::stNone, TSortType::stData, TSortType::stText, TSortType::stBoth}) {
    TQelListView view;
    Report(view, {"b", "c", "a"});
    // Data runs 0, 1, 2 over "b", "c", "a". Ordering by data would give "bca", so the expected
    // "abc" shows that sorting uses the caption.
    for (std::uint32_t data : {0u, 1u, 2u}) view.Items()[int(data)]->Data = data;
    view.SetSortType(type);
    // stNone does not sort by itself, so AlphaSort is called once to sort this case.
    if (type == TSortType::stNone) view.AlphaSort();
    std::string order;
    for (int i = 0; i < view.Items().Count(); ++i) order += view.Items()[i]->Caption();
    EXPECT_EQ(order, "abc") << int(type);
  }
}

}  // namespace
}  // namespace plenvu

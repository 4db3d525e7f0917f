/*
 * Tests TQelListView's owner-data mode, custom and owner drawing, refusable edits and changes,
 * images, grid lines, selection and tool tips. Each test builds a view and fills it through the
 * Report helper. It then hooks On... handlers with lambdas that record their arguments or change
 * what is drawn. Some tests render the viewport into an image and count pixels of a colour inside
 * one row's cell; others compare the recorded events with an expected sequence. Handlers are
 * called while the view paints, so each test installs them before calling Viewport.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QToolTip>

#include <map>
#include <set>
#include <stdexcept>

#include "framework/report/list_view.h"
#include "framework/report/report_copy.h"
#include "tests/framework/report/list_view_support.h"

namespace plenvu {
namespace {


// In owner-data mode the list keeps only a row count. OnData fills a row's caption and sub-items
// when the row is read, and OnDataHint reports the range of rows about to be shown.
TEST(ListViewOwnerData, RowsComeFromTheOwnerWhenShown) {
  TQelListView view;
  Report(view, 0);
  int filled = 0;
  std::vector<std::pair<int, int>> hints;
  view.SetOwnerData(true);
  // Both columns are derived from the row index. Row 7 gets sub-item "14" (7 * 2), which the model
  // check below reads back from column 1.
  view.OnData = [&](TQelListItem* it) {
    ++filled;
    it->SetCaption("wiersz " + std::to_string(it->Index()));
    it->AddSubItem(std::to_string(it->Index() * 2));
  };
  view.OnDataHint = [&](int first, int last) { hints.push_back({first, last}); };
  // SetCount stands in for adding rows, so 100000 rows exist only as a count. Reading index 100000
  // throws out_of_range, and Add throws logic_error in this mode.
  view.Items().SetCount(100000);
  EXPECT_EQ(view.Items().Count(), 100000);
  EXPECT_EQ(view.Items()[4321]->Caption(), "wiersz 4321");
  EXPECT_EQ(view.Items()[4321]->Index(), 4321);
  EXPECT_EQ(view.View()->model()->index(7, 1).data().toString(), "14");
  EXPECT_THROW(view.Items()[100000], std::out_of_range);
  EXPECT_THROW(view.Items().Add(), std::logic_error);

  // Resetting the counter means only the fills caused by painting are measured below.
  filled = 0;
  Viewport(view);
  // Painting must send a hint that starts at row 0 and ends between rows 3 and 19, about the rows
  // that fit in the viewport.
  ASSERT_FALSE(hints.empty());
  EXPECT_EQ(hints.back().first, 0);
  EXPECT_GT(hints.back().second, 2);
  EXPECT_LT(hints.back().second, 20);
  EXPECT_LT(filled, 2000);  // only the rows on the screen, not all 100000

  // The copy and export roads read the rows through OnData too.
  view.Items().SetCount(2);
  // With the count cut to 2, the copied table joins cells with tabs and rows with CR. It holds the
  // header captions and then both rows as OnData builds them, so row 1 reads "wiersz 1" with
  // sub-item 2.
  EXPECT_EQ(ListViewTableText(view), "Nazwa\tOpis\rwiersz 0\t0\rwiersz 1\t2");
}

// In owner-data mode there are no stored rows to scan, so searches go to OnDataFind and range
// selection changes go to OnDataStateChange.
TEST(ListViewOwnerData, FindAndStateChangesGoToTheOwner) {
  TQelListView view;
  Report(view, 0);
  view.SetOwnerData(true);
  view.SetMultiSelect(true);
  view.OnData = [](TQelListItem* it) { it->SetCaption("wiersz " + std::to_string(it->Index())); };
  view.Items().SetCount(50);
  struct Asked {
    TItemFind find;
    std::string text;
    int start;
    bool wrap;
  };
  std::vector<Asked> asked;
  // The finder records its request and answers row 42 through the index out-parameter, whatever it
  // was asked.
  view.OnDataFind = [&](TItemFind find, const std::string& text, QPoint, void*, int start, TSearchDirection,
                        bool wrap, int& index) {
    asked.push_back({find, text, start, wrap});
    index = 42;
  };
  // These arguments reach the owner as an exact-string search from row 10 with wrap on, as the
  // recorded request shows. The returned item is the row the owner named.
  const TQelListItem* found = view.FindCaption(10, "wiersz 42", false, true, true);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Index(), 42);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].find, TItemFind::ifExactString);
  EXPECT_EQ(asked[0].text, "wiersz 42");
  EXPECT_EQ(asked[0].start, 10);
  EXPECT_TRUE(asked[0].wrap);
  // Typing in the view searches through the owner as well.
  view.View()->keyboardSearch("wiersz 4");
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].find, TItemFind::ifPartialString);
  EXPECT_EQ(view.View()->currentIndex().row(), 42);

  std::vector<std::string> events;
  view.OnDataStateChange = [&](int a, int b, TItemStates before, TItemStates after) {
    events.push_back("zakres " + std::to_string(a) + "-" + std::to_string(b) + " " + std::to_string(before) + ">" +
                     std::to_string(after));
  };
  view.OnSelectItem = [&](TQelListItem* it, bool on) {
    events.push_back("wiersz " + std::to_string(it->Index()) + (on ? " tak" : " nie"));
  };
  QItemSelectionModel* s = view.View()->selectionModel();
  const QAbstractItemModel* m = view.View()->model();
  // Selecting the block of rows 2 to 5 with ClearAndSelect first reports row 42, left selected by
  // the keyboard search, as deselected through OnSelectItem. It then reports the whole range 2-5
  // through OnDataStateChange, from state 0 to 8. The next call clears that range (8 back to 0)
  // and selects row 7 alone through OnSelectItem.
  s->select(QItemSelection(m->index(2, 0), m->index(5, 1)), QItemSelectionModel::ClearAndSelect);
  s->select(m->index(7, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_EQ(events, (std::vector<std::string>{"wiersz 42 nie", "zakres 2-5 0>8", "zakres 2-5 8>0", "wiersz 7 tak"}));
}

// The custom-draw handlers nest around the default drawing. The view's pre-paint and plain
// handlers come first. Each row then gets its pre-paint and plain calls, each sub-item gets pre,
// plain and post calls, and the row gets its post call. The view's post-paint comes last.
TEST(ListViewCustomDraw, EventsInOrderAroundTheDefaultDrawing) {
  TQelListView view;
  Report(view, 2);
  std::vector<std::string> events;
  auto stage = [](TCustomDrawStage s) { return s == TCustomDrawStage::cdPrePaint ? " przed" : " po"; };
  // While a drawing handler runs, Canvas is non-null and the rect is the whole viewport. Once
  // painting ends, Canvas is null again, as the final check asserts.
  view.OnAdvancedCustomDraw = [&](TQelListView* sender, const QRect& rect, TCustomDrawStage s, bool&) {
    EXPECT_EQ(sender, &view);
    EXPECT_EQ(rect, view.View()->viewport()->rect());
    EXPECT_NE(view.Canvas(), nullptr);
    events.push_back(std::string("widok") + stage(s));
  };
  view.OnCustomDraw = [&](TQelListView*, const QRect&, bool&) { events.push_back("widok"); };
  view.OnAdvancedCustomDrawItem = [&](TQelListView*, TQelListItem* it, TCustomDrawState, TCustomDrawStage s, bool&) {
    events.push_back(it->Caption() + stage(s));
  };
  view.OnCustomDrawItem = [&](TQelListView*, TQelListItem* it, TCustomDrawState, bool&) {
    events.push_back(it->Caption());
  };
  view.OnAdvancedCustomDrawSubItem = [&](TQelListView*, TQelListItem* it, int sub, TCustomDrawState,
                                         TCustomDrawStage s, bool&) {
    events.push_back(it->Caption() + "." + std::to_string(sub) + stage(s));
  };
  view.OnCustomDrawSubItem = [&](TQelListView*, TQelListItem* it, int sub, TCustomDrawState, bool&) {
    events.push_back(it->Caption() + "." + std::to_string(sub));
  };
  Viewport(view);
  const std::vector<std::string> one = {"widok przed", "widok",   "r0 przed",   "r0",   "r0.1 przed", "r0.1",
                                        "r0.1 po",     "r0 po",   "r1 przed",   "r1",   "r1.1 przed", "r1.1",
                                        "r1.1 po",     "r1 po",   "widok po"};
  // The list may also hold events from earlier paints. Only its last one.size() entries, 15 here,
  // must match the sequence of the final paint.
  ASSERT_GE(events.size(), one.size());
  EXPECT_EQ(std::vector<std::string>(events.end() - std::ptrdiff_t(one.size()), events.end()), one);
  EXPECT_EQ(view.Canvas(), nullptr);
}

// A row handler may set the Canvas brush and pen to recolour that row. It may also set draw to
// false, which skips the default drawing of the row and all its sub-items.
TEST(ListViewCustomDraw, CanvasAndDefaultDraw) {
  TQelListView view;
  Report(view, 3);
  // Row 1 on yellow in red; row 2 left to its handler, which draws nothing.
  std::vector<int> subItemsAsked;
  view.OnCustomDrawItem = [&](TQelListView* v, TQelListItem* it, TCustomDrawState, bool& draw) {
    if (it->Index() == 1) {
      v->Canvas()->setBrush(QColor(255, 255, 0));
      v->Canvas()->setPen(QColor(255, 0, 0));
    }
    // Refusing row 2 also means OnCustomDrawSubItem is never asked about it, as the count of 2 in
    // subItemsAsked checks.
    if (it->Index() == 2) draw = false;
  };
  view.OnCustomDrawSubItem = [&](TQelListView*, TQelListItem* it, int sub, TCustomDrawState, bool&) {
    // The report has two columns, so the only sub-item column is 1.
    EXPECT_EQ(sub, 1);
    subItemsAsked.push_back(it->Index());
  };
  const QImage image = Viewport(view);
  // The thresholds allow for antialiased text edges. Yellow is the row background set by the
  // brush, and red is the text drawn with the pen.
  auto yellow = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() < 30; };
  auto red = [](QColor c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; };
  // Row 1's caption cell must show the yellow fill (over 50 pixels) and red text (over 3 pixels).
  // Row 0 keeps the default look: dark text and no yellow.
  EXPECT_GT(Count(image, Cell(view, 1, 0), yellow), 50);
  EXPECT_GT(Count(image, Cell(view, 1, 0), red), 3);
  EXPECT_EQ(Count(image, Cell(view, 0, 0), yellow), 0);
  EXPECT_GT(Count(image, Cell(view, 0, 0), Dark), 3);
  EXPECT_GT(Count(image, Cell(view, 0, 1), Dark), 3);
  EXPECT_EQ(Count(image, Cell(view, 2, 0), Dark), 0);  // neither the caption
  EXPECT_EQ(Count(image, Cell(view, 2, 1), Dark), 0);  // nor its sub-items
  EXPECT_EQ(std::count(subItemsAsked.begin(), subItemsAsked.end(), 2), 0);

  // The whole view refused: nothing but its background.
  view.OnCustomDraw = [](TQelListView*, const QRect&, bool& draw) { draw = false; };
  subItemsAsked.clear();
  const QImage empty = Viewport(view);
  EXPECT_EQ(Count(empty, empty.rect(), Dark), 0);
  EXPECT_TRUE(subItemsAsked.empty());
}

// OnEditing can veto an in-place edit, and OnChanging can veto changes to the caption, check
// state, image and selection. Only changes that are allowed reach OnChange.
TEST(ListView, EditingAndChangingCanBeRefused) {
  TQelListView view;
  Report(view, 2);
  // Renders the view once before edit() is tried on the first caption cell.
  view.grab();
  const QModelIndex first = view.View()->model()->index(0, 0);
  bool allowEdit = false;
  view.OnEditing = [&](TQelListItem* it, bool& allow) {
    EXPECT_EQ(it->Index(), 0);
    allow = allowEdit;
  };
  // With allow false, no QLineEdit child appears. Once allowEdit is true, the same call opens one.
  view.View()->edit(first);
  EXPECT_EQ(view.View()->findChild<QLineEdit*>(), nullptr);
  allowEdit = true;
  view.View()->edit(first);
  EXPECT_NE(view.View()->findChild<QLineEdit*>(), nullptr);

  std::vector<std::string> changes;
  bool allowChange = false;
  view.OnChanging = [&](TQelListItem* it, TItemChange c, bool& allow) {
    changes.push_back(it->Caption() + (c == TItemChange::ctText ? " tekst?" : c == TItemChange::ctImage ? " obraz?" : " stan?"));
    allow = allowChange;
  };
  view.OnChange = [&](TQelListItem* it, TItemChange c) {
    changes.push_back(it->Caption() + (c == TItemChange::ctText ? " tekst" : " stan"));
  };
  // Each of the four setters below is refused, so row 1 keeps caption "r1" and image -1 and stays
  // unchecked and unselected.
  TQelListItem* row1 = view.Items()[1];
  row1->SetCaption("nowy");
  row1->SetChecked(true);
  row1->SetImageIndex(3);
  view.SetSelected(row1);
  EXPECT_EQ(row1->Caption(), "r1");
  EXPECT_EQ(row1->ImageIndex(), -1);
  EXPECT_FALSE(row1->Checked());
  EXPECT_FALSE(row1->Selected());
  allowChange = true;
  row1->SetCaption("nowy");
  view.SetSelected(row1);
  EXPECT_TRUE(row1->Selected());
  // The refused calls are asked in the order caption, checked (a state change), image, selection
  // (another state change). After allowing, the rename asks "r1 tekst?" and reports "nowy tekst".
  // Selecting asks "nowy stan?", and no state OnChange follows in the recorded list.
  EXPECT_EQ(changes, (std::vector<std::string>{"r1 tekst?", "r1 stan?", "r1 obraz?", "r1 stan?", "r1 tekst?",
                                               "nowy tekst", "nowy stan?"}));
}

// An image index draws nothing until an image list is set. Report view takes its images from the
// small list and icon view from the large list.
TEST(ListView, ImagesGridLinesAndRowSelect) {
  auto filled = [](QColor c) { return Filled(c, 8); };
  TImageList small(16, 16), large(32, 32);
  small.Add(filled(Qt::red));
  small.Add(filled(Qt::blue));
  large.Add(filled(Qt::green));
  auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 50 && c.green() < 50; };
  auto green = [](QColor c) { return c.green() > 100 && c.red() < 50 && c.blue() < 50; };
  // Grid lines are matched only by the exact grey 0xC0C0C0.
  auto grid = [](QColor c) { return c == QColor(0xC0, 0xC0, 0xC0); };

  TQelListView view;
  Report(view, 2);
  view.Items()[0]->SetImageIndex(1);
  view.Items()[0]->SetSubItemImage(0, 0);
  // Row 0 already has image 1 and sub-item image 0, but without a list nothing blue is drawn.
  EXPECT_EQ(Count(Viewport(view), QRect(0, 0, 320, 200), blue), 0);  // no list, no image
  view.SetSmallImages(&small);
  view.SetLargeImages(&large);
  QImage image = Viewport(view);
  // With the small list, row 0's caption shows small image 1 (blue) at exactly 16x16 pixels. Its
  // sub-item column carries image 0 as a 16x16 decoration.
  EXPECT_EQ(Count(image, Cell(view, 0, 0), blue), 16 * 16);
  EXPECT_EQ(Count(image, Cell(view, 1, 0), blue), 0);
  EXPECT_EQ(view.View()->model()->index(0, 1).data(Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
  view.SetViewStyle(TViewStyle::vsIcon);
  image = Viewport(view);
  // The large list has only index 0, so row 0's index 1 draws nothing in icon view. Giving row 1
  // index 0 draws all 32x32 pixels of its green image.
  EXPECT_EQ(Count(image, image.rect(), green), 0);  // row 0 shows large image 1: there is none
  view.Items()[1]->SetImageIndex(0);
  image = Viewport(view);
  EXPECT_EQ(Count(image, Cell(view, 1, 0), green), 32 * 32);

  view.SetViewStyle(TViewStyle::vsReport);
  // Grid lines are off by default and appear in row 1's sub-item cell once switched on.
  EXPECT_EQ(Count(Viewport(view), QRect(0, 0, 320, 200), grid), 0);
  view.SetGridLines(true);
  EXPECT_GT(Count(Viewport(view), Cell(view, 1, 1), grid), 100);

  // Without RowSelect only the caption shows the selection (of a view
  // holding the focus: without it the selection is hidden).
  view.show();
  // The view must be shown, active and focused before the selection is drawn in a highlight
  // colour.
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  view.View()->setFocus();
  view.SetSelected(view.Items()[1]);
  const QPalette palette = view.View()->palette();
  // A pixel counts as highlighted if it matches either the active or the inactive highlight colour
  // of the palette.
  auto highlight = [&](QColor c) {
    return c == palette.color(QPalette::Active, QPalette::Highlight) ||
           c == palette.color(QPalette::Inactive, QPalette::Highlight);
  };
  image = Viewport(view);
  // Without RowSelect only the caption cell (column 0) is highlighted. With it, column 1 of the
  // row is highlighted too.
  EXPECT_GT(Count(image, Cell(view, 1, 0), highlight), 100);
  EXPECT_EQ(Count(image, Cell(view, 1, 1), highlight), 0);
  view.SetRowSelect(true);
  image = Viewport(view);
  EXPECT_GT(Count(image, Cell(view, 1, 1), highlight), 100);
}

// Another view style or image list shows the same rows: the selection stays.
TEST(ListView, SelectionOutlivesViewStylesAndImageLists) {
  // The image lists stay empty, since only swapping them matters here.
  TImageList small(16, 16), large(32, 32);
  TQelListView view;
  Report(view, 3);
  view.SetSelected(view.Items()[1]);
  const std::function<void()> changes[] = {
      [&] { view.SetViewStyle(TViewStyle::vsIcon); },  [&] { view.SetLargeImages(&large); },
      [&] { view.SetViewStyle(TViewStyle::vsList); },  [&] { view.SetSmallImages(&small); },
      [&] { view.SetViewStyle(TViewStyle::vsReport); }, [&] { view.SetSmallImages(nullptr); },
  };
  // The changes run in order, each on the state the previous one left. After each, row 1 must
  // still be both Selected and the view's Selected item.
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    changes[i]();
    EXPECT_TRUE(view.Items()[1]->Selected()) << "after change " << i;
    EXPECT_EQ(view.Selected(), view.Items()[1]) << "after change " << i;
  }
}

// OwnerDraw in the report view: the handler paints each row across all its
// columns, told the row's state; the default drawing is left out.
TEST(ListViewOwnerDraw, HandlerPaintsTheWholeRow) {
  TQelListView view;
  Report(view, 3);
  view.SetSelected(view.Items()[1]);
  struct Drawn {
    QRect rect;
    TOwnerDrawState state;
  };
  std::map<int, Drawn> drawn;
  view.OnDrawItem = [&](TQelListView* sender, TQelListItem* it, const QRect& rect, TOwnerDrawState state) {
    EXPECT_EQ(sender, &view);
    ASSERT_NE(view.Canvas(), nullptr);
    // The fill stops one pixel above the bottom edge. The full-coverage check below uses the same
    // reduced rectangle.
    view.Canvas()->fillRect(rect.adjusted(0, 0, 0, -1), QColor(255, 255, 0));
    drawn[it->Index()] = {rect, state};
  };
  auto yellow = [](QColor c) { return c.red() > 240 && c.green() > 240 && c.blue() < 30; };
  QImage image = Viewport(view);
  // OwnerDraw is off, so normal drawing shows dark caption text in row 0.
  EXPECT_TRUE(drawn.empty());  // OwnerDraw is off: the handler is not asked
  EXPECT_GT(Count(image, Cell(view, 0, 0), Dark), 3);

  view.SetOwnerDraw(true);
  image = Viewport(view);
  ASSERT_EQ(drawn.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    // The rect given to the handler is the union of the row's two cells, so one call covers the
    // whole row. Only row 1, the selected one, gets odSelected.
    EXPECT_EQ(drawn[row].rect, Cell(view, row, 0) | Cell(view, row, 1)) << row;
    EXPECT_EQ(bool(drawn[row].state & odSelected), row == 1) << row;
    const QRect cells = drawn[row].rect.adjusted(0, 0, 0, -1);
    EXPECT_EQ(Count(image, cells, yellow), cells.width() * cells.height()) << row;  // nothing drawn over it
  }
  // No dark pixel is left anywhere: the default text drawing is skipped entirely while owner
  // drawing is on.
  EXPECT_EQ(Count(image, image.rect(), Dark), 0);
  // Only the report view is drawn by its owner.
  view.SetViewStyle(TViewStyle::vsList);
  // In list style OwnerDraw is ignored, and the caption text is drawn again.
  EXPECT_GT(Count(Viewport(view), Cell(view, 0, 0), Dark), 3);
}

// The image handlers are asked as the rows are drawn; what they set is shown
// without counting as a change of the row. The state image stands left of the
// row's image.
TEST(ListView, ImageHandlersAndStateImages) {
  auto filled = [](QColor c) { return Filled(c, 16); };
  TImageList small(16, 16), states(16, 16);
  small.Add(filled(Qt::red));
  small.Add(filled(Qt::blue));
  small.Add(filled(Qt::green));
  states.Add(filled(Qt::magenta));
  TQelListView view;
  Report(view, 2);
  view.SetSmallImages(&small);
  std::vector<std::string> events;
  view.OnChanging = [&](TQelListItem*, TItemChange, bool&) { events.push_back("OnChanging"); };
  view.OnChange = [&](TQelListItem*, TItemChange) { events.push_back("OnChange"); };
  std::set<int> askedRows;
  std::set<std::pair<int, int>> askedSubItems;
  // The handler sets the image through SetImageIndex: 1 (blue) for row 0, -1 for row 1. No change
  // events result, as events stays empty.
  view.OnGetImageIndex = [&](TQelListItem* it) {
    askedRows.insert(it->Index());
    it->SetImageIndex(it->Index() == 0 ? 1 : -1);
  };
  // The index passed in is the stored sub-item image, -1. Only row 1's sub-item gets 2 (green).
  view.OnGetSubItemImage = [&](TQelListItem* it, int sub, int& index) {
    EXPECT_EQ(index, -1);  // the stored one
    askedSubItems.insert({it->Index(), sub});
    if (it->Index() == 1) index = 2;
  };
  // StateIndex 0 selects the first state image (magenta) for row 0. Row 1 keeps -1 and shows none.
  view.Items()[0]->StateIndex = 0;
  view.SetStateImages(&states);
  const QImage image = Viewport(view);
  EXPECT_EQ(askedRows, (std::set<int>{0, 1}));
  EXPECT_EQ(askedSubItems, (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));
  EXPECT_TRUE(events.empty());
  auto is = [](QColor want) { return [want](QColor c) { return c == want; }; };
  const QRect caption0 = Cell(view, 0, 0);
  EXPECT_EQ(Count(image, caption0, is(Qt::magenta)), 16 * 16);
  EXPECT_EQ(Count(image, caption0, is(Qt::blue)), 16 * 16);
  // All 256 magenta pixels lie in the leftmost 16-pixel strip of the caption cell, so the blue row
  // image lies to its right.
  EXPECT_EQ(Count(image, QRect(caption0.topLeft(), QSize(16, caption0.height())), is(Qt::magenta)), 16 * 16);
  EXPECT_EQ(Count(image, Cell(view, 1, 0), is(Qt::magenta)), 0);  // StateIndex -1
  EXPECT_EQ(Count(image, Cell(view, 1, 1), is(Qt::green)), 16 * 16);
  // Row 0's sub-item handler left -1, so no green is drawn there.
  EXPECT_EQ(Count(image, Cell(view, 0, 1), is(Qt::green)), 0);
}

// A tool-tip request over a row shows what OnInfoTip gives; an empty text none.
TEST(ListView, InfoTipOverARow) {
  TQelListView view;
  Report(view, 2);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // Only row 1 gets tip text. Every other row leaves it empty, and then no tool tip is shown.
  view.OnInfoTip = [](TQelListItem* it, std::string& tip) {
    if (it->Index() == 1) tip = "Wiersz " + it->Caption() + ": żółty";
  };
  QWidget* viewport = view.View()->viewport();
  // Sends a ToolTip help event at a cell centre to the viewport. It returns the visible tool tip's
  // text, or an empty string when none is shown.
  auto ask = [&](int row, int column) {
    const QPoint at = Cell(view, row, column).center();
    QHelpEvent e(QEvent::ToolTip, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &e);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  // Row 0's empty text shows no tip. Asking over row 1's sub-item cell still gives row 1's text.
  EXPECT_EQ(ask(0, 0), "");
  EXPECT_EQ(ask(1, 1), "Wiersz r1: żółty");
}

}  // namespace
}  // namespace plenvu

/*
 * Tests the list view. This covers its binary item stream (round trip, cutting of long texts,
 * loading blocks without images, stopping on short or damaged input) and column width limits. It
 * also covers selection, sorting, update batching, deletion events, and a sort abandoned by the
 * compare handler. Row mirrors the stored fields of one item. Fill writes rows into a view and
 * Rows reads them back, so a round trip is checked with operator==.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeView>

#include "framework/dialogs/dialog_service.h"
#include "framework/notify_event.h"
#include "framework/report/list_view.h"
#include "framework/report/list_view_stream.h"
#include "framework/report/report_copy.h"

namespace plenvu {
namespace {

// images holds one image index per sub-item; Fill indexes it by sub-item position, so it must be
// as long as subs.
struct Row {
  std::string caption;
  StringList subs;
  std::vector<int> images;
  int image, state, overlay;
  std::uint32_t data;
};

void Fill(TQelListView& view, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    TQelListItem* it = view.Items().Add();
    it->SetCaption(r.caption);
    for (std::size_t k = 0; k < r.subs.size(); ++k) it->AddSubItem(r.subs[k], r.images[k]);
    it->SetImageIndex(r.image);
    it->StateIndex = r.state;
    it->OverlayIndex = r.overlay;
    it->Data = r.data;
  }
}

std::vector<Row> Rows(const TQelListView& view) {
  std::vector<Row> out;
  for (int i = 0; i < view.Items().Count(); ++i) {
    const TQelListItem& it = *view.Items()[i];
    Row r{it.Caption(), it.SubItems(), {}, it.ImageIndex(), it.StateIndex, it.OverlayIndex, it.Data};
    for (std::size_t k = 0; k < it.SubItems().size(); ++k) r.images.push_back(it.SubItemImage(int(k)));
    out.push_back(r);
  }
  return out;
}

// Found by argument-dependent lookup when the vectors of rows are compared.
bool operator==(const Row& a, const Row& b) {
  return a.caption == b.caption && a.subs == b.subs && a.images == b.images && a.image == b.image &&
         a.state == b.state && a.overlay == b.overlay && a.data == b.data;
}

// Edge values: a multi-byte Polish caption, an empty row with no sub-items and every index at -1,
// a sub-item image of 32767, and data using all 32 bits.
const std::vector<Row> kRows = {
    {"Żółw", {"zielony", ""}, {3, -1}, 0, -1, 2, 0xDEADBEEF},
    {"", {}, {}, -1, -1, -1, 0},
    {"kot", {"a", "b", "c"}, {0, 1, 32767}, 5, 1, -1, 7},
};

TEST(ListViewStream, RoundTrip) {
  TQelListView a;
  Fill(a, kRows);
  const std::string block = WriteItemsData(a);
  ASSERT_GE(block.size(), 8u);
  // The first two bytes hold the block's length, low byte first. Byte 4 holds the row count, 3.
  EXPECT_EQ(std::uint8_t(block[0]) | std::uint8_t(block[1]) << 8, int(block.size()));
  EXPECT_EQ(block[4], 3);
  TQelListView b;
  // The old row "stary" is gone after reading, which shows that reading replaces rows instead of
  // appending them.
  b.Items().Add()->SetCaption("stary");
  EXPECT_TRUE(ReadItemsData(b, block));
  EXPECT_TRUE(Rows(b) == kRows);
}

TEST(ListViewStream, NothingStoredWithoutRows) {
  TQelListView view;
  // An empty view, or one in owner-data mode, writes no block at all.
  EXPECT_EQ(WriteItemsData(view), "");
  Fill(view, kRows);
  view.SetOwnerData(true);
  EXPECT_EQ(WriteItemsData(view), "");
}

TEST(ListViewStream, LongTextsAreCut) {
  TQelListView a;
  // Worked: 254 + 2 = 256 bytes. Cutting at 255 would split "ą", so the whole character is dropped
  // and 254 bytes remain. The 300-byte caption becomes 255.
  const std::string polish = std::string(254, 'a') + "ą";  // 256 bytes: the "ą" would be split
  Fill(a, {{std::string(300, 'x'), {polish}, {-1}, -1, -1, -1, 0}});
  TQelListView b;
  EXPECT_TRUE(ReadItemsData(b, WriteItemsData(a)));
  EXPECT_EQ(b.Items()[0]->Caption(), std::string(255, 'x'));
  EXPECT_EQ(b.Items()[0]->SubItems()[0], std::string(254, 'a'));
}

TEST(ListViewStream, BlockWithoutImagesLoads) {
  TQelListView a;
  Fill(a, kRows);
  std::string block = WriteItemsData(a);
  // kRows has 2 + 0 + 3 = 5 sub-items, each with a 2-byte image index at the end. Dropping them,
  // and rewriting the size, gives a block with no images; missing images read back as -1.
  block.resize(block.size() - 2 * 5);  // five sub-items, no images
  block[0] = char(block.size());
  block[1] = char(block.size() >> 8);
  TQelListView b;
  EXPECT_TRUE(ReadItemsData(b, block));
  ASSERT_EQ(b.Items().Count(), 3);
  EXPECT_EQ(b.Items()[2]->SubItems(), kRows[2].subs);
  EXPECT_EQ(b.Items()[2]->SubItemImage(2), -1);
}

TEST(ListViewStream, ShortOrDamagedBlocksStopCleanly) {
  TQelListView a;
  Fill(a, kRows);
  const std::string block = WriteItemsData(a);
  // Every cut of the block, its size field left claiming the whole length.
  for (std::size_t n = 0; n < block.size(); ++n) {
    TQelListView b;
    // Each prefix shorter than its size field must fail. Rows read before the failure may stay,
    // but never more than the block holds.
    EXPECT_FALSE(ReadItemsData(b, std::string_view(block).substr(0, n))) << n;
    EXPECT_LE(b.Items().Count(), 3);
  }
  // A size field that says less than the rows need, and an absurd row count.
  std::string shrunk = block;
  // Worked: 8 + 37 = 45 bytes fit within 50, so the first row loads. The second would end at 66,
  // so reading stops with one row.
  shrunk[0] = 50;  // the first row takes 8 + 37 bytes, the second 21
  shrunk[1] = 0;
  TQelListView c;
  EXPECT_FALSE(ReadItemsData(c, shrunk));
  EXPECT_EQ(c.Items().Count(), 1);
  std::string many = block;
  // Raises the top byte of the row count, making the count enormous. The three real rows replace
  // c's row, then reading fails at the end of the data.
  many[7] = char(0x7F);
  EXPECT_FALSE(ReadItemsData(c, many));
  EXPECT_EQ(c.Items().Count(), 3);
}

TEST(ListView, ColumnWidthLimits) {
  struct {
    int value, min, max, expected;
  } cases[] = {{10, 20, 0, 20}, {0, 20, 0, 20}, {-1, 20, 30, -1}, {40, 0, 30, 30}, {40, 0, 0, 40}, {25, 20, 30, 25}};
  for (auto& c : cases) EXPECT_EQ(ClampColumnWidth(c.value, c.min, c.max), c.expected) << c.value;

  TQelListView view;
  view.SetViewStyle(TViewStyle::vsReport);
  TQelListColumn* col = view.Columns().Add();
  col->MinWidth = 60;
  // 10 is raised to MinWidth 60. 0 is stored as 60, -1 is kept as a width type, and 80 has none
  // and reaches the tree view's column.
  col->SetWidth(10);
  EXPECT_EQ(col->Width(), 60);
  col->SetWidth(0);
  EXPECT_EQ(col->StoredWidth(), 60);
  col->SetWidth(-1);
  EXPECT_EQ(WidthTypeOf(*col), -1);
  col->SetWidth(80);
  EXPECT_EQ(WidthTypeOf(*col), std::nullopt);
  EXPECT_EQ(static_cast<QTreeView*>(view.View())->columnWidth(0), 80);
}

TEST(ListView, SelectionSortingAndCopyTexts) {
  TQelListView view;
  view.SetViewStyle(TViewStyle::vsReport);
  for (const char* c : {"Plik", "Rozmiar"}) view.Columns().Add()->SetCaption(c);
  for (const char* c : {"b.jpg", "a.jpg", "c.jpg"}) {
    TQelListItem* it = view.Items().Add();
    it->SetCaption(c);
    it->AddSubItem(std::string("1") + c[0]);
  }
  // Without a selection, the record text is a placeholder.
  EXPECT_EQ(ListViewRecordText(view), "-brak danych--");
  view.SetSelected(view.Items()[0]);
  EXPECT_EQ(view.Selected(), view.Items()[0]);
  // Column=value pairs, joined by \r.
  EXPECT_EQ(ListViewRecordText(view), "Plik=b.jpg\rRozmiar=1b");

  // Sorting keeps the selected row selected.
  view.SetSortType(TSortType::stText);
  EXPECT_EQ(view.Items()[0]->Caption(), "a.jpg");
  EXPECT_EQ(view.Selected()->Caption(), "b.jpg");
  // A header line, then the rows in sorted order, with tabs between cells and \r between lines.
  EXPECT_EQ(ListViewTableText(view), "Plik\tRozmiar\ra.jpg\t1a\rb.jpg\t1b\rc.jpg\t1c");

  // While updating, new rows stay where they are put; the end sorts them.
  view.Items().BeginUpdate();
  view.Items().Insert(0)->SetCaption("z.jpg");
  EXPECT_EQ(view.Items()[0]->Caption(), "z.jpg");
  view.Items().EndUpdate();
  EXPECT_EQ(view.Items()[3]->Caption(), "z.jpg");
  EXPECT_EQ(view.SortType(), TSortType::stText);

  view.SetSelected(nullptr);
  EXPECT_EQ(view.Selected(), nullptr);
  int deleted = 0;
  view.OnDeletion = [&deleted](TQelListItem*) { ++deleted; };
  // OnDeletion fires once per removed row: one Delete plus the three rows cleared gives 4.
  view.Items().Delete(0);
  view.Items().Clear();
  EXPECT_EQ(deleted, 4);
  EXPECT_EQ(view.Items().Count(), 0);
}

// A compare handler may abandon the command (or fail) halfway: the rows stay
// whole and in their old order.
TEST(ListView, SortAbandonedByTheCompareHandlerKeepsTheRows) {
  TQelListView view;
  view.SetViewStyle(TViewStyle::vsReport);
  const StringList names = {"e", "d", "c", "b", "a", "f", "h", "g", "j", "i", "k", "m", "l", "o", "n", "p"};
  for (const std::string& n : names) view.Items().Add()->SetCaption(n);
  for (int abortAfter : {0, 1, 5, 20}) {
    int calls = 0;
    view.OnCompare = [&](TQelListItem* a, TQelListItem* b, int, int& compare) {
      // SetSortType returns normally below, so the throw is handled inside the sort.
      if (calls++ == abortAfter) throw AbortCommand{};
      compare = a->Caption().compare(b->Caption());
    };
    // Going through stNone first makes setting stText sort anew on each pass.
    view.SetSortType(TSortType::stNone);
    view.SetSortType(TSortType::stText);
    ASSERT_EQ(view.Items().Count(), int(names.size()));
    for (int i = 0; i < view.Items().Count(); ++i) {
      ASSERT_NE(view.Items()[i], nullptr) << abortAfter;
      // The rows keep their original unsorted order, none lost or duplicated.
      EXPECT_EQ(view.Items()[i]->Caption(), names[std::size_t(i)]) << abortAfter;
    }
    // Painting reads every row, so a broken row would show up here.
    view.View()->grab();  // painting reads every row
  }
  // Without a handler, the plain text sort puts "a" first.
  view.OnCompare = nullptr;
  view.SetSortType(TSortType::stNone);
  view.SetSortType(TSortType::stText);
  EXPECT_EQ(view.Items()[0]->Caption(), "a");
}

}  // namespace
}  // namespace plenvu

/*
 * Tests for TStrings2D, a grid of string cells in which each column also carries an entry of
 * CR-ended "key=value" properties such as colName, colWidth, fieldName and fieldSize. Tables come
 * from the test helper, from SetColEntry and SetColProp, or from the fill functions that read a
 * value list, a list-view snapshot or a record source. Reads of column entries outside the columns
 * give empty results, while cell access, column access and resizing out of range throw
 * std::out_of_range. The tests also cover GetColumn's shared buffer, SetColumn's row-count check
 * and autoGrow.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/report/strings2d.h"
#include "framework/report/strings2d_sources.h"
#include "tests/framework/report/report_test_support.h"

namespace plenvu {
namespace {

// Each StringList in rows is one row and names gives one name per column, so a single row with two
// names makes a 1×2 table.
TStrings2D Table(const std::vector<StringList>& rows, const StringList& names) {
  return testing_support::MakeTable(rows, names);
}

// The first value-list row is the title row: it names the columns and fills fieldName, the second
// member gives the widths, and it adds no data row.
TEST(Strings2D, ValueListWithOnlyTitleRowGivesNoRowsButColumnEntries) {
  TStrings2D t;
  FillFromValueList(t, {{{"Klucz", "Wartość"}}, {120, 300}});
  EXPECT_EQ(t.RowCount(), 0);
  EXPECT_EQ(t.ColCount(), 2);
  EXPECT_EQ(t.ColName(0), "Klucz");
  EXPECT_EQ(t.ColWidth(1), 300);
  EXPECT_EQ(t.GetColProp(1, "fieldName"), "Wartość");
  EXPECT_EQ(t.GetColProp(1, "fieldSize"), "");
}

// With no rows at all there is still a key and a value column, and the title row that is not there
// is not subtracted, so the count is 0 rather than -1.
TEST(Strings2D, ValueListWithoutAnyRowIsEmptyNotNegative) {
  TStrings2D t;
  FillFromValueList(t, {});
  EXPECT_EQ(t.RowCount(), 0);
  EXPECT_EQ(t.ColCount(), 2);
}

TEST(Strings2D, ValueListRowsBecomeKeyAndValue) {
  TStrings2D t;
  FillFromValueList(t, {{{"Klucz", "Wartość"}, {"Make", "Canon"}, {"Model", " 40D "}}, {50, 60}});
  ASSERT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.GetCell(0, 0), "Make");
  EXPECT_EQ(t.GetCell(1, 1), " 40D ");  // taken as it stands
}

TEST(Strings2D, ColumnEntries) {
  struct Case {
    std::string entry;
    std::string name;
    int width;
  } cases[] = {
      {"Nazwa", "Nazwa", 0},
      {"colName=Plik\rcolWidth=120\r", "Plik", 120},
      {"colWidth=abc\r", "", 0},             // an entry with keys but no name is not a name
      {"colName=a=b\rcolWidth=-1\r", "a=b", -1},
      {"colWidth=99999999999\r", "", 0},     // beyond 32 bits
      {"", "", 0},
  };
  // An entry with no "=" is the name itself. Otherwise colName is split at its first "=" only, so
  // "a=b" survives, and a width that is not a number or does not fit in 32 bits reads as 0.
  for (const Case& c : cases) {
    TStrings2D t;
    t.SetColCount(1);
    t.SetColEntry(0, c.entry);
    EXPECT_EQ(t.ColName(0), c.name) << c.entry;
    EXPECT_EQ(t.ColWidth(0), c.width) << c.entry;
  }
}

// Column reads past ColCount or below zero are tolerated, unlike the cell and column access
// checked in the next test.
TEST(Strings2D, ReadsBeyondTheColumnsAreEmpty) {
  TStrings2D t = Table({{"a"}}, {"A"});
  EXPECT_EQ(t.GetColProps(5).Count(), 0);
  EXPECT_EQ(t.ColName(1), "");
  EXPECT_EQ(t.ColWidth(-1), 0);
}

TEST(Strings2D, OutOfRangeIndicesThrow) {
  TStrings2D t = Table({{"a", "b"}}, {"A", "B"});
  EXPECT_THROW(t.GetCell(1, 0), std::out_of_range);
  EXPECT_THROW(t.GetCell(0, 2), std::out_of_range);
  EXPECT_THROW(t.SetCell(-1, 0, "x"), std::out_of_range);
  EXPECT_THROW(t.SetColProp(2, "colName", "x"), std::out_of_range);
  EXPECT_THROW(t.GetColumn(2), std::out_of_range);
  EXPECT_THROW(t.SetSize(TStrings2D::MakeSize(-1, 2)), std::out_of_range);
  TStrings2D copy;
  EXPECT_THROW(copy.CopyColumns(t, {2}), std::out_of_range);
}

TEST(Strings2D, SetSizeKeepsWhatFits) {
  TStrings2D t = Table({{"a", "b"}, {"c", "d"}}, {"A", "B"});
  t.SetSize(TStrings2D::MakeSize(3, 3));
  EXPECT_EQ(t.GetCell(1, 1), "d");
  EXPECT_EQ(t.GetCell(2, 2), "");
  EXPECT_EQ(t.ColName(1), "B");
  t.SetSize(TStrings2D::MakeSize(1, 1));
  EXPECT_EQ(t.RowCount(), 1);
  EXPECT_EQ(t.ColCount(), 1);
  EXPECT_EQ(t.GetCell(0, 0), "a");
  t.SetSize(TStrings2D::MakeSize(2, 2));
  // Shrinking discards cells and names, so growing again gives empty ones.
  EXPECT_EQ(t.GetCell(1, 1), "");  // dropped cells do not come back
  EXPECT_EQ(t.ColName(1), "");
}

TEST(Strings2D, CopyColumnsKeepsValuesAndEntry) {
  TStrings2D src = Table({{"k1", "v1"}, {"k2", "v2"}}, {"Klucz", "Wartość"});
  src.SetColProp(1, "colWidth", "77");
  TStrings2D t;
  t.CopyColumns(src, {1});
  ASSERT_EQ(t.ColCount(), 1);
  ASSERT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.GetCell(1, 0), "v2");
  EXPECT_EQ(t.ColEntry(0), src.ColEntry(1));
  EXPECT_EQ(t.ColWidth(0), 77);

  // A copy from the table itself in swapped order must read every source column before
  // overwriting, or the second column would come back as the first's new value.
  src.CopyColumns(src, {1, 0});  // from itself
  EXPECT_EQ(src.GetCell(0, 0), "v1");
  EXPECT_EQ(src.GetCell(0, 1), "k1");
  EXPECT_EQ(src.ColName(1), "Klucz");
}

// Both calls return the same buffer, so the first reference now shows column 1, and a caller must
// copy a column before asking for another.
TEST(Strings2D, GetColumnReusesItsBuffer) {
  TStrings2D t = Table({{"a", "b"}, {"c", "d"}}, {"A", "B"});
  const StringList* first = &t.GetColumn(0);
  const StringList* second = &t.GetColumn(1);
  EXPECT_EQ(first, second);
  EXPECT_EQ(*second, (StringList{"b", "d"}));
}

TEST(Strings2D, SetColumnNeedsOneLinePerRow) {
  TStrings2D t = Table({{"a"}, {"c"}}, {"A"});
  try {
    t.SetColumn(0, {"x"});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Count not equals");
  }
  // The failed SetColumn left the column as it was.
  EXPECT_EQ(t.GetCell(0, 0), "a");
  t.SetColumn(0, {"x", "y"});
  EXPECT_EQ(t.GetCell(1, 0), "y");
}

TEST(Strings2D, SetColPropAppendsAndReplaces) {
  TStrings2D t;
  t.SetColCount(1);
  t.SetColProp(0, "colName", "A");
  t.SetColProp(0, "colWidth", "10");
  // The key is matched ignoring case, and the stored entry keeps its first spelling and its place
  // while the value is replaced. A new key is appended at the end.
  t.SetColProp(0, "COLNAME", "B");
  EXPECT_EQ(t.ColEntry(0), "colName=B\rcolWidth=10\r");
}

TEST(Strings2D, AutoGrowGrowsToTheNamedColumn) {
  TStrings2D t;
  // Without autoGrow a column index past the end throws. With it the table grows to index + 1,
  // here 3 columns.
  EXPECT_THROW(t.SetColName(2, "C"), std::out_of_range);
  t.autoGrow = true;
  t.SetColName(2, "C");
  EXPECT_EQ(t.ColCount(), 3);
  EXPECT_EQ(t.ColName(2), "C");
}

TEST(Strings2D, ListViewColumnsAndMissingSubItems) {
  TListViewData view;
  view.columns = {{"Nazwa", "name", 100}, {"Rozmiar", "size", 50}, {"Data", "date", 70}};
  view.items = {{"a.jpg", {"10", "2024"}}, {"b.jpg", {"20"}}};
  TStrings2D t;
  // Column 0 is the item caption and column k is sub-item k-1, so column 2 of "a.jpg" is "2024",
  // and "b.jpg", which has one sub-item, gets "".
  FillFromListView(t, view, {0, 2});
  ASSERT_EQ(t.RowCount(), 2);
  ASSERT_EQ(t.ColCount(), 2);
  EXPECT_EQ(t.GetCell(0, 1), "2024");
  EXPECT_EQ(t.GetCell(1, 1), "");
  EXPECT_EQ(t.ColName(1), "Data");
  EXPECT_EQ(t.GetColProp(1, "fieldName"), "date");
  EXPECT_EQ(t.ColWidth(1), 70);

  FillFromListView(t, view, {2});  // the first cell need not be the caption
  EXPECT_EQ(t.GetCell(0, 0), "2024");
  FillFromListView(t, view, {});
  EXPECT_EQ(t.RowCount(), 2);
  EXPECT_EQ(t.ColCount(), 0);
  EXPECT_THROW(FillFromListView(t, view, {3}), std::out_of_range);
}

// An in-memory record source that returns rows[record][field] as the display text.
class MemoryRecords : public TRecordSource {
 public:
  std::vector<TRecordField> fields;
  std::vector<StringList> rows;
  const std::vector<TRecordField>& Fields() const override { return fields; }
  int RecordCount() const override { return int(rows.size()); }
  std::string DisplayText(int record, int field) const override { return rows[record][field]; }
};

TEST(Strings2D, DataSetTextsAreRightTrimmedAndFieldsDescribed) {
  MemoryRecords src;
  src.fields = {{"T.ID", "Nr", 30, 4, true}, {"T.NAME", "Nazwa", 200, 40, true}};
  src.rows = {{"1", " Ala  "}, {"2", "Ola\t"}};
  TStrings2D t;
  // With no text function DisplayText is used and only the right end is trimmed: " Ala  " keeps
  // its leading space, and "Ola\t" loses the tab.
  FillFromDataSet(t, src, nullptr, {1});
  EXPECT_EQ(t.GetCell(0, 0), " Ala");
  EXPECT_EQ(t.GetCell(1, 0), "Ola");
  EXPECT_EQ(t.ColName(0), "Nazwa");
  EXPECT_EQ(t.GetColProp(0, "fieldName"), "T.NAME");
  EXPECT_EQ(t.GetColProp(0, "fieldSize"), "40");
  EXPECT_EQ(t.ColWidth(0), 200);

  // The function gets (field, record), so field 1 of record 1 gives "11 ", which is trimmed to
  // "11".
  FillFromDataSet(t, src, [](int field, int record) { return std::to_string(field * 10 + record) + " "; },
                  {0, 1});
  EXPECT_EQ(t.GetCell(1, 1), "11");
}

}  // namespace
}  // namespace plenvu

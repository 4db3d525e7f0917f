#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "framework/report/strings2d.h"

namespace plenvu {

// The contents of a two-column value-list editor: rows[0] is its title row.
struct TValueListGrid {
  std::vector<std::array<std::string, 2>> rows;
  std::array<int, 2> colWidths{};
};

// A list view's columns and items; a missing sub-item reads as "".
struct TListViewColumn {
  std::string caption;
  std::string displayName;
  int width = 0;
};
struct TListViewItem {
  std::string caption;
  StringList subItems;
};
struct TListViewData {
  std::vector<TListViewColumn> columns;
  std::vector<TListViewItem> items;
};

// A source of records shown in a grid: one grid column per field.
struct TRecordField {
  std::string fullName;
  std::string title;  // the grid column's caption
  int width = 0;      // the grid column's width in pixels
  int size = 0;
  bool visible = true;
};
class TRecordSource {
 public:
  virtual ~TRecordSource() = default;
  virtual const std::vector<TRecordField>& Fields() const = 0;
  virtual int RecordCount() const = 0;
  virtual std::string DisplayText(int record, int field) const = 0;
};
// Optional replacement of a field's display text: (field index, record) -> text.
using TFieldTextFn = std::function<std::string(int field, int record)>;

// Key and value columns; the title row gives no table row.
void FillFromValueList(TStrings2D& table, const TValueListGrid& grid);
// selected: ascending list-view column indices, 0 for the item caption, k for sub-item k - 1.
void FillFromListView(TStrings2D& table, const TListViewData& view, const std::vector<int>& selected);
// selected: indices of fields; texts are right-trimmed.
void FillFromDataSet(TStrings2D& table, const TRecordSource& source, const TFieldTextFn& text,
                     const std::vector<int>& selected);

}  // namespace plenvu

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/settings/props.h"
#include "framework/text/text_utils.h"

namespace plenvu {

struct TSize2D {
  int cols = 0;
  int rows = 0;
};

// A rectangular table of texts, rows by columns, with a property entry per
// column (the text form of a TProps with separator carriage return holding
// "colName", "colWidth", "fieldName", "fieldSize"). It carries a table from
// the window that shows it to the report writers.
class TStrings2D {
 public:
  static TSize2D MakeSize(int rows, int cols) { return {cols, rows}; }

  void Clear();
  // Existing cells are kept where they fit, new ones are empty. Negative sizes throw.
  void SetSize(TSize2D size);
  void SetRowCount(int n);
  void SetColCount(int n);
  int RowCount() const { return rows_; }
  int ColCount() const { return cols_; }

  // Out-of-range indices throw std::out_of_range.
  const std::string& GetCell(int row, int col) const;
  void SetCell(int row, int col, std::string text);

  // Reads of a column outside the table give an empty property set.
  TProps GetColProps(int col) const;
  std::string GetColProp(int col, std::string_view key) const;
  void SetColProp(int col, std::string_view key, std::string_view value);
  const std::string& ColEntry(int col) const;
  void SetColEntry(int col, std::string entry);

  // "colName"; a bare entry without "=" is the name itself.
  std::string ColName(int col) const;
  // With auto-grow on, naming a column beyond the last grows the table to it.
  void SetColName(int col, std::string_view name);
  // "colWidth" as a 32-bit integer; 0 when missing or not a number.
  int ColWidth(int col) const;

  // One line per row. The list is the table's own buffer: the next call overwrites it.
  const StringList& GetColumn(int col);
  // The list must have RowCount lines, else std::invalid_argument("Count not equals").
  void SetColumn(int col, const StringList& lines);

  // This table becomes the chosen columns of `source`, with their property entries.
  void CopyColumns(const TStrings2D& source, const std::vector<int>& selected);

  bool autoGrow = false;

 private:
  void CheckCell(int row, int col) const;
  void CheckCol(int col) const;

  int rows_ = 0;
  int cols_ = 0;
  std::vector<std::vector<std::string>> cells_;  // [row][col]
  StringList colProps_;
  StringList columnBuffer_;
};

}  // namespace plenvu

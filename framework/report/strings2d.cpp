/*
 * Keeps a rows-by-columns grid of strings as a vector of row vectors, plus one property entry
 * string per column. Every indexed access is checked against the stored counts and throws
 * std::out_of_range when outside them. Column properties are kept as text: each read parses the
 * entry into a TProps with a carriage-return separator, and each write re-serialises the whole
 * entry. GetColumn hands out a member buffer by reference. CopyColumns rebuilds the table from
 * chosen columns of another table.
 */
#include "framework/report/strings2d.h"

#include <limits>
#include <stdexcept>

namespace plenvu {
namespace {

// Separates the key=value pairs inside a column entry; the entry writers in strings2d_sources also
// use '\r'.
constexpr char kPropSeparator = '\r';

// Only negative counts are refused; zero gives an empty dimension.
void CheckSize(int n) {
  if (n < 0) throw std::out_of_range("Ujemny rozmiar tabeli: " + std::to_string(n));
}

}  // namespace

// Also empties the column buffer, so a list obtained from GetColumn then reads as empty.
void TStrings2D::Clear() {
  rows_ = cols_ = 0;
  cells_.clear();
  colProps_.clear();
  columnBuffer_.clear();
}

// Both sizes are checked before anything changes, so a throw leaves the table as it was. Example:
// 3x2 resized to 2x4 keeps cells [0..1][0..1] and adds two empty cells per row, and column entries
// 0 and 1 survive.
void TStrings2D::SetSize(TSize2D size) {
  CheckSize(size.rows);
  CheckSize(size.cols);
  cells_.resize(size.rows);
  for (auto& row : cells_) row.resize(size.cols);
  colProps_.resize(size.cols);
  rows_ = size.rows;
  cols_ = size.cols;
}

// Both go through SetSize, so the same checks apply and the other dimension is kept.
void TStrings2D::SetRowCount(int n) { SetSize(MakeSize(n, cols_)); }
void TStrings2D::SetColCount(int n) { SetSize(MakeSize(rows_, n)); }

void TStrings2D::CheckCol(int col) const {
  if (col < 0 || col >= cols_)
    throw std::out_of_range("Kolumna " + std::to_string(col) + " poza tabelą (kolumn: " +
                            std::to_string(cols_) + ")");
}

// The row is checked first, so a call with both indices bad reports the row.
void TStrings2D::CheckCell(int row, int col) const {
  if (row < 0 || row >= rows_)
    throw std::out_of_range("Wiersz " + std::to_string(row) + " poza tabelą (wierszy: " +
                            std::to_string(rows_) + ")");
  CheckCol(col);
}

// The reference points into cells_, so a later SetSize or Clear can invalidate it.
const std::string& TStrings2D::GetCell(int row, int col) const {
  CheckCell(row, col);
  return cells_[row][col];
}

void TStrings2D::SetCell(int row, int col, std::string text) {
  CheckCell(row, col);
  cells_[row][col] = std::move(text);
}

// Unlike the other accessors this never throws. A column outside the table yields a shared empty
// string, which is how reads outside the table give an empty property set.
const std::string& TStrings2D::ColEntry(int col) const {
  static const std::string kEmpty;
  return col >= 0 && col < cols_ ? colProps_[col] : kEmpty;
}

void TStrings2D::SetColEntry(int col, std::string entry) {
  CheckCol(col);
  colProps_[col] = std::move(entry);
}

TProps TStrings2D::GetColProps(int col) const {
  TProps props(kPropSeparator);
  props.SetText(ColEntry(col));
  return props;
}

std::string TStrings2D::GetColProp(int col, std::string_view key) const {
  return GetColProps(col).GetValue(key);
}

// Writes check the column, unlike reads. The other keys survive because the whole entry is parsed,
// one key is set, and the entry is saved back.
void TStrings2D::SetColProp(int col, std::string_view key, std::string_view value) {
  CheckCol(col);
  TProps props = GetColProps(col);
  props.SetValue(key, value);
  colProps_[col] = props.SaveToText();
}

std::string TStrings2D::ColName(int col) const {
  std::string name = GetColProp(col, "colName");
  // A bare caption stored without any key is the name itself; an entry that
  // only lacks "colName" must not show its raw key=value text as a header.
  if (name.empty() && ColEntry(col).find('=') == std::string::npos) name = ColEntry(col);
  return name;
}

// Example: with 2 columns and autoGrow on, SetColName(4, ...) grows the table to 5 columns, and
// columns 2 and 3 get empty entries. A negative column still throws in SetColProp.
void TStrings2D::SetColName(int col, std::string_view name) {
  if (autoGrow && col >= cols_) SetColCount(col + 1);
  SetColProp(col, "colName", name);
}

// Values outside the int range give 0, the same as a missing key, rather than being truncated.
int TStrings2D::ColWidth(int col) const {
  const long long w = StrToIntDef(GetColProp(col, "colWidth"), 0);
  return w < std::numeric_limits<int>::min() || w > std::numeric_limits<int>::max() ? 0 : int(w);
}

const StringList& TStrings2D::GetColumn(int col) {
  CheckCol(col);
  columnBuffer_.clear();
  columnBuffer_.reserve(rows_);
  for (const auto& row : cells_) columnBuffer_.push_back(row[col]);
  return columnBuffer_;
}

// The line count is checked before the column, so a wrong-length list reports the count error even
// for a bad column.
void TStrings2D::SetColumn(int col, const StringList& lines) {
  if (int(lines.size()) != rows_) throw std::invalid_argument("Count not equals");
  CheckCol(col);
  for (int r = 0; r < rows_; ++r) cells_[r][col] = lines[r];
}

void TStrings2D::CopyColumns(const TStrings2D& source, const std::vector<int>& selected) {
  // Clear would wipe the source before it is read, so a self-copy first works from a snapshot.
  if (&source == this) {
    const TStrings2D copy = source;
    CopyColumns(copy, selected);
    return;
  }
  // All indices are validated before Clear, so a bad index leaves this table intact. Order and
  // duplicates follow `selected`, so a column chosen twice appears twice.
  for (int c : selected) source.CheckCol(c);
  Clear();
  SetSize(MakeSize(source.RowCount(), int(selected.size())));
  for (int i = 0; i < cols_; ++i) {
    for (int r = 0; r < rows_; ++r) cells_[r][i] = source.cells_[r][selected[i]];
    colProps_[i] = source.colProps_[selected[i]];
  }
}

}  // namespace plenvu

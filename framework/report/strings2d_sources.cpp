/*
 * Fills a TStrings2D from three on-screen sources: a two-column value list, a list view and a
 * record source. Each function first validates the chosen columns, so a bad index throws before
 * the table is touched. It then clears and sizes the table and copies the cell texts. Finally it
 * writes one '\r'-separated property entry per column with width, caption and field name, in the
 * form TStrings2D parses.
 */
#include "framework/report/strings2d_sources.h"

#include <algorithm>
#include <stdexcept>

namespace plenvu {
namespace {

// `limit` is exclusive: with limit 3 only 0, 1 and 2 pass, and negatives are refused.
void CheckSelection(const std::vector<int>& selected, std::size_t limit, const char* what) {
  for (int c : selected)
    if (c < 0 || std::size_t(c) >= limit)
      throw std::out_of_range(std::string("Niepoprawny numer kolumny ") + what + ": " + std::to_string(c));
}

std::string RightTrim(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

}  // namespace

void FillFromValueList(TStrings2D& table, const TValueListGrid& grid) {
  // Empty titles for a grid with no rows at all, so the two column entries are still written.
  static const std::array<std::string, 2> kNoTitles{};
  // Row 0 is the title row: 4 grid rows give 3 table rows, and an empty grid gives 0 rather than
  // -1.
  const int rows = std::max(0, int(grid.rows.size()) - 1);
  table.Clear();
  table.SetSize(TStrings2D::MakeSize(rows, 2));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 2; ++c) table.SetCell(r, c, grid.rows[r + 1][c]);
  const auto& titles = grid.rows.empty() ? kNoTitles : grid.rows[0];
  for (int c = 0; c < 2; ++c) {
    TProps props('\r');
    props.SetValue("colWidth", std::to_string(grid.colWidths[c]));
    // The title serves as both the displayed column name and the field name.
    props.SetValue("colName", titles[c]);
    props.SetValue("fieldName", titles[c]);
    table.SetColEntry(c, props.SaveToText());
  }
}

void FillFromListView(TStrings2D& table, const TListViewData& view, const std::vector<int>& selected) {
  CheckSelection(selected, view.columns.size(), "listy");
  table.Clear();
  table.SetSize(TStrings2D::MakeSize(int(view.items.size()), int(selected.size())));
  // With nothing selected the table keeps the item count as rows but has no columns.
  if (selected.empty()) return;
  for (int r = 0; r < table.RowCount(); ++r) {
    const TListViewItem& item = view.items[r];
    for (int c = 0; c < table.ColCount(); ++c) {
      const int k = selected[c];
      // Index 0 is the caption and k is subItems[k - 1]. A sub-item the item lacks leaves the
      // empty cell that SetSize created.
      if (k == 0)
        table.SetCell(r, c, item.caption);
      else if (std::size_t(k - 1) < item.subItems.size())
        table.SetCell(r, c, item.subItems[k - 1]);
    }
  }
  for (int c = 0; c < table.ColCount(); ++c) {
    const TListViewColumn& column = view.columns[selected[c]];
    TProps props('\r');
    props.SetValue("colWidth", std::to_string(column.width));
    props.SetValue("fieldName", column.displayName);
    props.SetValue("colName", column.caption);
    table.SetColEntry(c, props.SaveToText());
  }
}

void FillFromDataSet(TStrings2D& table, const TRecordSource& source, const TFieldTextFn& text,
                     const std::vector<int>& selected) {
  const auto& fields = source.Fields();
  CheckSelection(selected, fields.size(), "danych");
  table.Clear();
  // A negative record count is treated as zero.
  table.SetSize(TStrings2D::MakeSize(std::max(0, source.RecordCount()), int(selected.size())));
  if (selected.empty()) return;
  for (int r = 0; r < table.RowCount(); ++r)
    for (int c = 0; c < table.ColCount(); ++c)
      table.SetCell(r, c, RightTrim(text ? text(selected[c], r) : source.DisplayText(r, selected[c])));
  for (int c = 0; c < table.ColCount(); ++c) {
    const TRecordField& field = fields[selected[c]];
    TProps props('\r');
    props.SetValue("colWidth", std::to_string(field.width));
    props.SetValue("colName", field.title);
    props.SetValue("fieldName", field.fullName);
    // Only data-set columns carry "fieldSize".
    props.SetValue("fieldSize", std::to_string(field.size));
    table.SetColEntry(c, props.SaveToText());
  }
}

}  // namespace plenvu

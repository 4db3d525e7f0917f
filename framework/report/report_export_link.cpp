/*
 * Turns the two report controls into the plain grid and list-view data that the report export
 * reads, then hands that data on. The window caption serves as both the title and the proposed
 * file name.
 */
#include "framework/report/report_export_link.h"

#include <QHeaderView>

#include "framework/report/list_view.h"
#include "framework/report/report_copy.h"
#include "framework/report/report_export.h"
#include "framework/report/value_list_editor.h"

namespace plenvu {

TValueListGrid ToValueListGrid(const TQelValueListEditor& grid) {
  TValueListGrid out;
  // Reads the header captions of columns 0 and 1; the grid is always read as exactly two columns,
  // key then value.
  const auto title = [&grid](int c) { return grid.horizontalHeaderItem(c)->text().toStdString(); };
  // The first entry of `rows` holds the two header captions, ahead of one row per key/value pair.
  out.rows.push_back({title(0), title(1)});
  for (int r = 0; r < grid.rowCount(); ++r) out.rows.push_back({grid.Key(r), grid.Value(r)});
  out.colWidths = {grid.columnWidth(0), grid.columnWidth(1)};
  return out;
}

TListViewData ToListViewData(const TQelListView& view) {
  TListViewData out;
  for (int c = 0; c < view.Columns().Count(); ++c) {
    const TQelListColumn& column = *view.Columns()[c];
    // Each column's caption fills both of the first two fields.
    out.columns.push_back({column.Caption(), column.Caption(), column.Width()});
  }
  for (int r = 0; r < view.Items().Count(); ++r)
    out.items.push_back({view.Items()[r]->Caption(), view.Items()[r]->SubItems()});
  return out;
}

void ExportValueList(const std::string& title, const TQelValueListEditor& grid) {
  // The export's true/false result is dropped; the export itself shows failures as an error box.
  ExportFromGrid(title, title, false, "", ToValueListGrid(grid));
}

void ExportListView(const std::string& title, const TQelListView& view) {
  ExportFromListView(title, title, false, "", ToListViewData(view));
}

}  // namespace plenvu

/*
 * Builds clipboard texts: a plain-text memo as lines joined by CR LF, a list view's selected row
 * as caption=cell lines, and the whole table as tab-separated lines under a header. Every cell is
 * read through ListViewCellText.
 */
#include "framework/report/report_copy.h"

#include <QPlainTextEdit>

#include "framework/report/list_view.h"

namespace plenvu {

StringList MemoLines(const QPlainTextEdit& memo) {
  StringList lines;
  // An empty document gives no lines, where splitting "" would give one empty line.
  if (memo.document()->isEmpty()) return lines;
  for (const QString& line : memo.toPlainText().split('\n')) lines.push_back(line.toStdString());
  return lines;
}

std::string MemoCopyText(const QPlainTextEdit& memo) { return JoinList(MemoLines(memo), "\r\n"); }

std::string ListViewCellText(const TQelListItem& item, int column) {
  if (column == 0) return item.Caption();
  const StringList& subs = item.SubItems();
  // A column beyond the row's sub-items gives an empty cell.
  return column - 1 < int(subs.size()) ? subs[std::size_t(column - 1)] : std::string();
}

std::string ListViewRecordText(const TQelListView& view) {
  const TQelListItem* item = view.Selected();
  if (!item) return "-brak danych--";
  StringList lines;
  for (int c = 0; c < view.Columns().Count(); ++c)
    lines.push_back(view.Columns()[c]->Caption() + "=" + ListViewCellText(*item, c));
  // Lines are joined by CR alone, unlike MemoCopyText's CR LF.
  return JoinList(lines, "\r");
}

std::string ListViewTableText(const TQelListView& view) {
  const int columns = view.Columns().Count();
  StringList lines, fields;
  for (int c = 0; c < columns; ++c) fields.push_back(view.Columns()[c]->Caption());
  lines.push_back(JoinList(fields, "\t"));
  for (int r = 0; r < view.Items().Count(); ++r) {
    fields.clear();
    for (int c = 0; c < columns; ++c) fields.push_back(ListViewCellText(*view.Items()[r], c));
    lines.push_back(JoinList(fields, "\t"));
  }
  return JoinList(lines, "\r");
}

}  // namespace plenvu

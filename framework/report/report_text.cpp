/*
 * Builds the tab-separated text report. It writes one line for the optional date, one for the
 * title, a blank line, the header and one line per row, then the footer after a blank line when
 * one is given. The same lines go either to a file through SaveReportLines or to the clipboard as
 * a single string.
 */
#include "framework/report/report_text.h"


namespace plenvu {
namespace {

// A cell must stay on its line and in its column.
std::string FlatCell(const std::string& text) { return Trim(ReplaceChars(text, "\t\n\r", ' ')); }

}  // namespace

StringList ReportTextLines(const TReportRequest& request, const TStrings2D& table) {
  StringList lines;
  if (!request.date.empty()) lines.push_back("Raport z dnia: " + request.date);
  lines.push_back(request.title);
  lines.emplace_back();
  std::string header;
  // Every header and row line starts with a tab, so column 0 sits one tab in.
  for (int c = 0; c < table.ColCount(); ++c) header += "\t" + table.ColName(c);
  lines.push_back(header);
  for (int r = 0; r < table.RowCount(); ++r) {
    std::string line;
    // Only cells are flattened; a title or footer holding line breaks spans several output lines.
    for (int c = 0; c < table.ColCount(); ++c) line += "\t" + FlatCell(table.GetCell(r, c));
    lines.push_back(line);
  }
  if (!request.footer.empty()) {
    lines.emplace_back();
    lines.push_back(request.footer);
  }
  return lines;
}

void WriteReportText(const TReportRequest& request, const TStrings2D& table, const std::string& path) {
  SaveReportLines(ReportTextLines(request, table), path);
}

std::string ReportClipboardText(const TReportRequest& request, const TStrings2D& table) {
  return ReplaceChars(JoinList(ReportTextLines(request, table), "\r\n", true), "\"", '\'');
}

void SaveReportLines(const StringList& lines, const std::string& path) {
  StringToFile(JoinList(lines, "\r\n", true), path);
}

}  // namespace plenvu

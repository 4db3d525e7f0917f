/*
 * Builds the HTML report as a list of lines and saves it with SaveReportLines. ReportHtmlLines
 * lays out an optional date line, the title, a bordered table with a bold header row and an
 * optional footer. Every text taken from the request or the table is escaped before it goes in.
 * The spreadsheet variant reuses the same page and replaces its opening with a head carrying
 * workbook markup.
 */
#include "framework/report/report_html.h"

#include "framework/report/report_text.h"

namespace plenvu {
namespace {

// Escaped text whose carriage returns become HTML line breaks.
std::string HtmlLines(std::string_view text) { return ReplaceAll(XmlTextEscape(text), "&#13;", "<br>"); }

// Takes the place of the plain page's first kPlainHeadLines lines. It opens "<head>" but does not
// close it; the closing "</head>" comes from the plain page's remaining lines.
const StringList kSpreadsheetHead = {
    "<html xmlns:x=\"urn:schemas-microsoft-com:office:excel\">",
    "<head>",
    "    <!--[if gte mso 9]>",
    "    <xml>",
    "        <x:ExcelWorkbook>",
    "            <x:ExcelWorksheets>",
    "                <x:ExcelWorksheet>",
    "                    <x:Name>Sheet 1</x:Name>",
    "                    <x:WorksheetOptions>",
    "                        <x:Print>",
    "                            <x:ValidPrinterInfo/>",
    "                        </x:Print>",
    "                    </x:WorksheetOptions>",
    "                </x:ExcelWorksheet>",
    "            </x:ExcelWorksheets>",
    "        </x:ExcelWorkbook>",
    "    </xml>",
    "    <![endif]-->",
};
// Must equal the number of lines that come before the first meta tag in ReportHtmlLines. Changing
// those lines shifts what the spreadsheet page drops.
constexpr std::size_t kPlainHeadLines = 3;  // "<html>", "", "<head>"

}  // namespace

StringList ReportHtmlLines(const TReportRequest& request, const TStrings2D& table) {
  // Escaped once here, then used in both the generator meta tag and the page title.
  const std::string app = XmlTextEscape(request.appTitle);
  StringList out = {
      "<html>",
      "",
      "<head>",
      "<meta http-equiv=\"Content-Type\"",
      "content=\"text/html; charset=utf-8\">",
      "<meta name=\"GENERATOR\" content=\"Mirvane " + app + "\">",
      "<title>Raport z programu Mirvane " + app + "</title>",
      "</head>",
      "",
      "<body style=\"font-family: Verdana, Tahoma; margin-left: 5mm; margin-right: 5mm; \">",
  };
  // An empty date writes no date paragraph at all.
  if (!request.date.empty())
    out.push_back("<p align=\"right\"><font size=\"2\">Raport z dnia: " + XmlTextEscape(request.date) +
                  "</font></p>");
  if (!request.title.empty()) {
    out.push_back("<h4 align=\"center\">");
    // Tabs split the title into separate pieces, each ended by "<br>"; any "&#13;" inside a piece
    // also becomes "<br>" through HtmlLines.
    for (const std::string& piece : SplitToList(request.title, "\t", false))
      out.push_back(HtmlLines(piece) + "<br>");
    out.push_back("</h4>");
  }
  out.push_back("<p></p>");
  out.push_back("<table border=\"1\" cellpadding=\"3\" cellspacing=\"0\" align=\"center\" font size=\"2\">");
  out.push_back("<tr>");
  // The trailing "&nbsp;" gives an empty header or data cell some content.
  for (int c = 0; c < table.ColCount(); ++c)
    out.push_back("<td align=\"center\"><b><font size=\"2\">" + XmlTextEscape(table.ColName(c)) +
                  "&nbsp;</font></b></td>");
  out.push_back("</tr>");
  for (int r = 0; r < table.RowCount(); ++r) {
    out.push_back("<tr align=\"left\">");
    for (int c = 0; c < table.ColCount(); ++c)
      out.push_back("<td><font size=\"2\">" + XmlTextEscape(table.GetCell(r, c)) + "&nbsp;</font></td>");
    out.push_back("</tr>");
  }
  out.push_back("</table>");
  // A footer starting with "<p>" goes in as it is, neither escaped nor wrapped. Any other footer
  // is escaped and set in italics.
  if (!request.footer.empty()) {
    out.push_back("<p></p>");
    // A footer that is already HTML is the caller's markup.
    out.push_back(request.footer.starts_with("<p>") ? request.footer
                                                    : "<p><i>" + HtmlLines(request.footer) + "</i></p>");
  }
  out.insert(out.end(), {"</font>", "</body>", "</html>"});
  return out;
}

StringList ReportSpreadsheetHtmlLines(const TReportRequest& request, const TStrings2D& table) {
  StringList page = ReportHtmlLines(request, table);
  StringList out = kSpreadsheetHead;
  // Drops "<html>", the empty line and "<head>" from the plain page and appends the rest, starting
  // at the charset meta tag.
  out.insert(out.end(), page.begin() + kPlainHeadLines, page.end());
  return out;
}

// Uses the same line saver as the text report: UTF-8, CR LF after every line, and the file
// replaced.
void WriteReportHtml(const TReportRequest& request, const TStrings2D& table, const std::string& path) {
  SaveReportLines(ReportHtmlLines(request, table), path);
}

void WriteReportSpreadsheetHtml(const TReportRequest& request, const TStrings2D& table,
                                const std::string& path) {
  SaveReportLines(ReportSpreadsheetHtmlLines(request, table), path);
}

}  // namespace plenvu

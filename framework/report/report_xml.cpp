/*
 * Exports a report as XML, with an optional XSL style sheet that renders it as an HTML table.
 * TagName turns each column name into an element name, and ReportXmlLines and ReportXslLines both
 * use it, so the element names in the data match the select paths in the style sheet. Title pieces
 * become numbered title1, title2… elements in the data file and matching paragraphs in the style
 * sheet. WriteReportXml derives the style sheet path, asks the user through the callback, and
 * writes the data file before the style sheet.
 */
#include "framework/report/report_xml.h"

#include <filesystem>
#include <span>
#include <stdexcept>

#include "framework/text/cp1250.h"
#include "framework/text/file_names.h"
#include "framework/report/report_text.h"

namespace plenvu {
namespace {

// A closed range of code points; both ends count as inside.
struct Range {
  char32_t lo, hi;
};
// XML 1.0 name characters (the colon left out: it would make a namespace prefix).
constexpr Range kNameStart[] = {{'A', 'Z'},       {'a', 'z'},       {'_', '_'},         {0xC0, 0xD6},
                                {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},     {0x37F, 0x1FFF},
                                {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},   {0x3001, 0xD7FF},
                                {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}};
// Characters that may follow the first one in a name but cannot start it: the hyphen, digits, the
// middle dot and combining marks.
constexpr Range kNameMore[] = {{'-', '-'}, {'0', '9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};
// Replaced whatever else holds, so that such names agree with older files.
constexpr std::u32string_view kAlwaysReplaced = U"&<>'\"., ";

// Scans the ranges in order and stops at the first hit; the tables are short, so a linear search
// is enough.
bool InRanges(char32_t c, std::span<const Range> ranges) {
  for (const Range& r : ranges)
    if (c >= r.lo && c <= r.hi) return true;
  return false;
}
bool IsNameStart(char32_t c) { return InRanges(c, kNameStart); }
bool IsNameChar(char32_t c) { return IsNameStart(c) || InRanges(c, kNameMore); }

// An empty title gives no pieces at all, so neither file gets any numbered title elements.
StringList TitlePieces(const std::string& title) {
  return title.empty() ? StringList{} : SplitToList(title, "\t", false);
}

}  // namespace

// Example: "1. Kwota" becomes "1__Kwota" (the dot and the space are always replaced), and because
// "1" cannot start a name the result is "_1__Kwota". An empty column name becomes "_".
std::string TagName(std::string_view columnName) {
  std::u32string name = Utf8ToCodePoints(columnName);
  for (char32_t& c : name)
    if (kAlwaysReplaced.find(c) != std::u32string_view::npos || !IsNameChar(c)) c = U'_';
  if (name.empty() || !IsNameStart(name.front())) name.insert(name.begin(), U'_');
  return CodePointsToUtf8(name);
}

// The date element and its "Raport z dnia: " prefix appear only when a date is set, and the footer
// element only when a footer is set. The general title element is always written. Every text value
// is escaped with XmlTextEscape.
StringList ReportXmlLines(const TReportRequest& request, const TStrings2D& table,
                          const std::string& styleSheetName) {
  StringList out = {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>"};
  if (!styleSheetName.empty())
    out.push_back("<?xml-stylesheet type=\"text/xsl\" href=\"" + XmlTextEscape(styleSheetName) + "\"?>");
  out.push_back("<!-- creator: Mirvane XML creator -->");
  out.push_back("<report>");
  if (!request.date.empty()) out.push_back("\t<date>Raport z dnia: " + XmlTextEscape(request.date) + "</date>");
  out.push_back("\t<title>Raport z programu " + XmlTextEscape("Mirvane " + request.appTitle) + "</title>");
  const StringList pieces = TitlePieces(request.title);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out.push_back("\t<title" + n + ">" + XmlTextEscape(pieces[i]) + "</title" + n + ">");
  }
  out.push_back("\t<data>");
  out.push_back("\t\t<records count=\"" + std::to_string(table.RowCount()) + "\">");
  StringList tags;
  // Tag names are computed once per column and reused for every record.
  for (int c = 0; c < table.ColCount(); ++c) tags.push_back(TagName(table.ColName(c)));
  for (int r = 0; r < table.RowCount(); ++r) {
    // Records are numbered from 1 in the nr attribute, and count gives the total number of rows.
    out.push_back("\t\t\t<record nr=\"" + std::to_string(r + 1) + "\">");
    for (int c = 0; c < table.ColCount(); ++c)
      out.push_back("\t\t\t\t<" + tags[c] + ">" + XmlTextEscape(table.GetCell(r, c)) + "</" + tags[c] + ">");
    out.push_back("\t\t\t</record>");
  }
  out.push_back("\t\t</records>");
  out.push_back("\t</data>");
  if (!request.footer.empty()) out.push_back("\t<footer>" + XmlTextEscape(request.footer) + "</footer>");
  out.push_back("</report>");
  return out;
}

// Mirrors the element layout of ReportXmlLines: the date and footer paragraphs are added only when
// the data file has those elements, and one title paragraph is added per title piece.
StringList ReportXslLines(const TReportRequest& request, const TStrings2D& table) {
  StringList out = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<xsl:stylesheet xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" version=\"1.0\">",
      "<!-- creator: Mirvane XML creator -->",
      "<xsl:template match=\"/report\">",
      "<HTML>",
      "<BODY bgcolor=\"#FFFFFF\"><font face=\"Verdana\">",
  };
  if (!request.date.empty())
    out.push_back("<p align=\"right\"><font size=\"1\"><xsl:value-of select=\"date\"/></font></p>");
  out.push_back("<p align=\"center\"><font size=\"3\"><strong><xsl:value-of select=\"title\"/></strong></font></p>");
  const std::size_t pieces = TitlePieces(request.title).size();
  for (std::size_t i = 1; i <= pieces; ++i)
    out.push_back("<p align=\"left\"><font size=\"2\"><xsl:value-of select=\"title" + std::to_string(i) +
                  "\"/></font></p>");
  out.insert(out.end(), {"<p/>", "<table border=\"1\">", "<tr>"});
  for (int c = 0; c < table.ColCount(); ++c)
    out.push_back("\t<th><font size=\"2\">" + TagName(table.ColName(c)) + "</font></th>");
  out.insert(out.end(), {"</tr>", "<xsl:for-each select=\"data/records/record\">", "<tr>"});
  for (int c = 0; c < table.ColCount(); ++c)
    out.push_back("\t<td><font size=\"2\"><xsl:value-of select=\"" + TagName(table.ColName(c)) +
                  "\"/></font></td>");
  out.insert(out.end(), {"</tr>", "</xsl:for-each>", "</table>"});
  if (!request.footer.empty())
    out.push_back("<p align=\"left\"><font size=\"2\"><xsl:value-of select=\"footer\"/></font></p>");
  out.insert(out.end(), {"</font></BODY>", "</HTML>", "</xsl:template>", "</xsl:stylesheet>"});
  return out;
}

// Example: "dane/raport.xml" gives "dane/raport.xsl", and a path with no extension gets ".xsl"
// appended.
std::string StyleSheetPath(const std::string& xmlPath) {
  return std::filesystem::path(xmlPath).replace_extension(".xsl").string();
}

void WriteReportXml(const TReportRequest& request, const TStrings2D& table, const std::string& path,
                    const TAskYesNo& ask) {
  const std::string xslPath = StyleSheetPath(path);
  // A data path that already ends in ".xsl" would have its style sheet written over it, so it is
  // refused before anything is asked.
  if (xslPath == path)
    throw std::runtime_error("Plik danych xml nie może mieć rozszerzenia .xsl: \"" + path + "\"");
  const bool withStyle = ask(
      "Utworzyć arkusz stylu xsl?\rArkusz stylu jest wykorzystywany przez przeglądarkę\r"
      "do odpowiedniej wizualizacji dokumentu xml.");
  // Declining to overwrite an existing style sheet ends the export before the data file is
  // written.
  if (withStyle && std::filesystem::exists(xslPath) &&
      !ask("Plik " + ExtractFileName(xslPath) + " istnieje.\rNadpisać go ?"))
    return;
  // The data file refers to the style sheet by file name alone, so the browser looks for it in the
  // data file's folder.
  SaveReportLines(ReportXmlLines(request, table, withStyle ? ExtractFileName(xslPath) : std::string()), path);
  if (withStyle) SaveReportLines(ReportXslLines(request, table), xslPath);
}

}  // namespace plenvu

/*
 * Lays out the printed report page on a TDrk writer: a bold title, the date at the right margin, a
 * table whose columns are scaled to the printable width, and then the footer or an item count.
 * PrintColumnWidths turns the table's stored widths into pixel widths. A result of -1 marks a
 * hidden column, which is left out of both the header and the data rows. The second PrintStrings2D
 * only chooses the canvas, a PDF file or the default printer.
 */
#include "framework/report/report_print.h"

#include <numeric>

#include "framework/report/drk_qt_canvas.h"
#include "framework/report/report_number.h"
#include "framework/report/rtf_text.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// Marks a hidden column both in the input widths and in the result of PrintColumnWidths.
constexpr int kHiddenColumn = -1;

// Tabs and carriage returns start lines; line feeds are dropped so that CR LF
// counts once. An RTF text keeps its own line breaks.
std::string ReportLines(const std::string& text) {
  if (IsRichText(text)) return text;
  // Example: "a\tb\r\nc" becomes "a\r\nb\r\nc". The tab turns into CR, the LF is dropped, and
  // every CR is then written as CR LF.
  return ReplaceAll(RemoveChars(ReplaceChars(text, "\t", '\r'), "\n"), "\r", "\r\n");
}

void WriteTitle(TDrk& drk, const std::string& title) {
  if (IsRichText(title)) {  // one block, each run in its own style
    drk.WriteText(title);
    return;
  }
  const std::string text = ReportLines(title);
  // Only the first line of a plain title stays bold. After the first break the style is reset and
  // the rest is written as one block.
  const std::size_t cr = text.find('\r');
  if (cr == std::string::npos) {
    drk.WriteText(text);
    return;
  }
  drk.WriteText(text.substr(0, cr));
  drk.SetFontStyle(0);
  // cr + 2 skips the CR LF that ReportLines put there.
  drk.WriteText(text.substr(cr + 2));
}

}  // namespace

std::vector<int> PrintColumnWidths(const std::vector<int>& colWidths, int printableWidth) {
  // Example: widths {100, -1, 300} on 200 pixels give a sum of 400 and shown columns {0, 2}. They
  // receive 50 and 150 pixels, and the hidden column keeps -1.
  std::vector<int> out(colWidths.size(), kHiddenColumn);
  std::vector<std::size_t> shown;
  // The sum and the products of width and column width are long long, so large widths cannot
  // overflow int.
  long long sum = 0;
  for (std::size_t i = 0; i < colWidths.size(); ++i)
    if (colWidths[i] != kHiddenColumn) {
      shown.push_back(i);
      sum += std::max(0, colWidths[i]);
    }
  if (shown.empty()) return out;
  // A negative printable width counts as 0, so every shown column gets 0 pixels.
  const long long width = std::max(0, printableWidth);
  long long used = 0;
  for (std::size_t i : shown) {
    out[i] = int(sum > 0 ? width * std::max(0, colWidths[i]) / sum : width / (long long)shown.size());
    used += out[i];
  }
  // Example: widths {1, 1, 1} on 10 pixels give 3 each, leaving 9 used. The one leftover pixel
  // goes to the first shown column, giving {4, 3, 3}.
  for (std::size_t k = 0; used < width; k = (k + 1) % shown.size(), ++used) ++out[shown[k]];
  return out;
}

TDrkAlign DataCellAlign(std::string_view text, std::string_view alignmentProperty) {
  // The number test comes first, so a numeric cell is right-aligned even in a column set to
  // "taCenter".
  if (ReadsAsNumber(text)) return taRight;
  if (alignmentProperty == "taRightJustify") return taRight;
  if (alignmentProperty == "taCenter") return taCenter;
  return taLeft;
}

void PrintStrings2D(const TCanvasFactory& makeCanvas, const TReportRequest& request, const TStrings2D& table,
                    bool landscape, bool deferLong, int fontSize) {
  // More than 5 columns forces landscape, whatever `landscape` says.
  TDrk drk(makeCanvas(PrintLandscape(table.ColCount(), landscape)));
  drk.SetLeftMargin(15);
  drk.SetTopMargin(20);
  drk.SetRightMargin(15);
  drk.SetBottomMargin(15);
  drk.SetFontName("Arial");
  drk.SetFontSize(fontSize + 2);
  drk.SetFontStyle(fsBold);
  // The title begins one margin's width inside the printable area.
  drk.SetX(2LL * drk.LeftLimit());
  WriteTitle(drk, request.title);

  drk.SetFontSize(fontSize);
  drk.NewLine();
  // The date is aligned against the right limit, then the cursor returns to the left limit for the
  // table.
  drk.SetX(drk.RightLimit());
  drk.SetFontStyle(0);
  if (!request.date.empty()) drk.WriteAligned(request.date, taRight);
  drk.SetX(drk.LeftLimit());
  drk.NewLine();
  drk.NewLine();

  std::vector<int> colWidths;
  for (int c = 0; c < table.ColCount(); ++c) colWidths.push_back(table.ColWidth(c));
  const std::vector<int> widths = PrintColumnWidths(colWidths, drk.PrintableWidth());
  std::vector<int> shown;
  for (int c = 0; c < table.ColCount(); ++c)
    if (widths[c] != kHiddenColumn) shown.push_back(c);
  // With every column hidden, only the title and date are printed: no table, no footer and no
  // count.
  if (!shown.empty()) {
    std::vector<TDrkCell> cells;
    // Header cells are centred and bold, in the same shown-column order as the data cells.
    for (int c : shown) cells.push_back({table.ColName(c), widths[c], taCenter, fsBold, 0, 2, kDrkWhite});
    drk.WriteRow(cells, TDrkWidthMode::kPixels, 0, false);

    std::vector<std::string> alignment;
    // Alignment is read once per shown column, so alignment[k] pairs with shown[k], not with the
    // table column index.
    for (int c : shown) alignment.push_back(table.GetColProp(c, "Alignment"));
    for (int r = 0; r < table.RowCount(); ++r) {
      cells.clear();
      for (std::size_t k = 0; k < shown.size(); ++k) {
        const std::string& text = table.GetCell(r, shown[k]);
        cells.push_back({text, widths[shown[k]], DataCellAlign(text, alignment[k]), 0, 0, 1, kDrkWhite});
      }
      // Only data rows get `deferLong`; the header row is always written with false.
      drk.WriteRow(cells, TDrkWidthMode::kPixels, 0, deferLong);
    }

    drk.NewLine();
    drk.NewLine();
    drk.SetFontStyle(fsBold);
    // A footer replaces the "Pozycji: n" line, where n counts every table row.
    if (!request.footer.empty())
      drk.WriteText(ReportLines(request.footer));
    else
      drk.WriteAligned("Pozycji: " + std::to_string(table.RowCount()), taLeft);
  }
  drk.Finish();
}

void PrintStrings2D(const TReportRequest& request, const TStrings2D& table, bool landscape,
                    const std::string& fileName, bool deferLong, int fontSize) {
  const TCanvasFactory make = [&](bool across) {
    // `across` reaches only the PDF canvas; the default printer canvas is made without it.
    return fileName.empty() ? MakeDefaultPrinterCanvas() : MakePdfCanvas(fileName, across);
  };
  PrintStrings2D(make, request, table, landscape, deferLong, fontSize);
}

}  // namespace plenvu

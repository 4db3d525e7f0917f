/*
 * Writes a report table as an .xlsx workbook through libxlsxwriter. WriteReportXlsx first switches
 * this thread to C number formatting, then opens the workbook and writes rows from the top: the
 * date, the title pieces, the header, the data and the footer. After that it sets the column
 * widths and closes the workbook. Cell text passes through DataCellText and CutToCellLimit so that
 * it fits in one cell, while SheetNameFromPath and XlsxColumnWidths derive the sheet name and the
 * widths. Check turns each library error into std::runtime_error, and if anything throws before
 * the close, the unique_ptr deleter frees the workbook.
 */
#include "framework/report/report_xlsx.h"

#include <xlsxwriter.h>

#include <locale.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "framework/text/cp1250.h"
#include "framework/report/report_number.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

constexpr std::size_t kMaxCellChars = 32767;  // the spreadsheet's limit per cell
constexpr std::size_t kMaxSheetName = 31;
constexpr double kMaxColumnWidth = 255;
constexpr std::u32string_view kSheetNameReplaced = U" /\\:;?\"<>|-*()[]{}'`~@#$%^&+";

// Counts code points, not bytes, so a multi-byte character is never split; text at or under the
// limit is returned unchanged.
std::string CutToCellLimit(const std::string& text) {
  std::u32string points = Utf8ToCodePoints(text);
  if (points.size() <= kMaxCellChars) return text;
  points.resize(kMaxCellChars);
  return CodePointsToUtf8(points);
}

// Tabs and line breaks become spaces before trimming, so a cell never spans lines; double quotes
// become single quotes, and only then is the result cut to the cell limit.
std::string DataCellText(const std::string& cell) {
  return CutToCellLimit(ReplaceChars(Trim(ReplaceChars(cell, "\t\n\r", ' ')), "\"", '\''));
}

// Title and footer: line feeds dropped, every carriage return or tab starts a row.
StringList RowPieces(const std::string& text) {
  // Example: "A\r\nB" loses its LF to give "A\rB", the CR becomes a tab, and the split yields "A"
  // and "B".
  if (text.empty()) return {};
  return SplitToList(ReplaceChars(RemoveChars(text, "\n"), "\r", '\t'), "\t", false);
}

// Adds the library's own error text to the message, so the caller sees both the path and the
// cause.
void Check(lxw_error err, const std::string& path) {
  if (err != LXW_NO_ERROR)
    throw std::runtime_error("Nie mogę zapisać arkusza \"" + path + "\": " + lxw_strerror(err));
}

struct WorkbookFree {
  void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// The library formats its numbers and column widths with the C library, which follows LC_NUMERIC: under
// a Polish locale it would write "1234,5", which no spreadsheet program reads. This thread formats them
// the C way while the writer runs; the process's locale and other threads are left as they are.
class CNumbersOnThisThread {
 public:
  // Copies the thread's current locale and replaces only its numeric part with "C". On success
  // newlocale takes over the copy; on failure the copy is still owned here and must be freed
  // before throwing.
  CNumbersOnThisThread() {
    const locale_t base = duplocale(uselocale(locale_t(0)));
    if (base) c_ = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!c_) {
      if (base) freelocale(base);
      throw std::runtime_error("Brak pamięci na zapis arkusza");
    }
    previous_ = uselocale(c_);
  }
  // The thread's previous locale is restored before c_ is freed, so the thread never uses a freed
  // locale.
  ~CNumbersOnThisThread() {
    uselocale(previous_);
    freelocale(c_);
  }
  CNumbersOnThisThread(const CNumbersOnThisThread&) = delete;
  CNumbersOnThisThread& operator=(const CNumbersOnThisThread&) = delete;

 private:
  locale_t c_ = locale_t(0);
  locale_t previous_ = locale_t(0);
};

}  // namespace

// Example: a path like "C:\raporty\lipiec.xlsx" has its colon and backslashes turned into "_", and
// only its last 31 code points are kept, so the file name part survives the cut.
std::string SheetNameFromPath(const std::string& path) {
  std::u32string name = Utf8ToCodePoints(path);
  for (char32_t& c : name)
    if (kSheetNameReplaced.find(c) != std::u32string_view::npos || c < 32) c = U'_';
  if (name.size() > kMaxSheetName) name.erase(0, name.size() - kMaxSheetName);
  return CodePointsToUtf8(name);
}

// The width of each column is the longest of its header and its cells in code points, measured
// after the same trimming that DataCellText applies when writing. Example: a header of 5 and a
// longest cell of 12 give 14.
std::vector<double> XlsxColumnWidths(const TStrings2D& table) {
  std::vector<double> widths;
  for (int c = 0; c < table.ColCount(); ++c) {
    std::size_t chars = Utf8ToCodePoints(table.ColName(c)).size();
    for (int r = 0; r < table.RowCount(); ++r)
      chars = std::max(chars, Utf8ToCodePoints(DataCellText(table.GetCell(r, c))).size());
    // Two characters of room for the cell's padding and the bold header.
    widths.push_back(chars ? std::min(kMaxColumnWidth, double(chars) + 2) : LXW_DEF_COL_WIDTH);
  }
  return widths;
}

void WriteReportXlsx(const TReportRequest& request, const TStrings2D& table, const std::string& path,
                     bool textCells) {
  // Declared before book, so it is destroyed after the workbook's deleter runs, and any number
  // formatting done while freeing still sees the C locale.
  const CNumbersOnThisThread cNumbers;  // made before the workbook, so it outlives the workbook's freeing
  std::unique_ptr<lxw_workbook, WorkbookFree> book(workbook_new(path.c_str()));
  if (!book) throw std::runtime_error("Nie mogę utworzyć arkusza \"" + path + "\"");
  const int rows = table.RowCount();
  const int cols = table.ColCount();

  // A sheet with no data rows or no columns gets the library's default name; a name the library
  // rejects is likewise dropped in favour of the default.
  std::string sheetName = rows > 0 && cols > 0 ? SheetNameFromPath(path) : std::string();
  if (!sheetName.empty() && workbook_validate_sheet_name(book.get(), sheetName.c_str()) != LXW_NO_ERROR)
    sheetName.clear();
  lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheetName.empty() ? nullptr : sheetName.c_str());
  if (!sheet) throw std::runtime_error("Nie mogę utworzyć arkusza \"" + path + "\"");

  // With textCells every format, including the title and header, carries the "@" text number
  // format. A size or border of zero or none leaves the library default.
  auto makeFormat = [&](double size, bool bold, lxw_format_borders border) {
    lxw_format* f = workbook_add_format(book.get());
    if (!f) throw std::runtime_error("Brak pamięci na formaty arkusza");
    if (textCells) format_set_num_format(f, "@");
    if (size > 0) format_set_font_size(f, size);
    if (bold) format_set_bold(f);
    if (border != LXW_BORDER_NONE) format_set_border(f, border);
    return f;
  };
  // Without textCells, plain is null, which makes the library use its default format for the date,
  // footer and column settings.
  lxw_format* plain = textCells ? makeFormat(0, false, LXW_BORDER_NONE) : nullptr;
  lxw_format* titleFormat = makeFormat(14, true, LXW_BORDER_NONE);
  lxw_format* headerFormat = makeFormat(10, true, LXW_BORDER_DOUBLE);
  lxw_format* dataFormat = makeFormat(0, false, LXW_BORDER_THIN);

  auto writeText = [&](lxw_row_t r, lxw_col_t c, const std::string& text, lxw_format* f) {
    Check(worksheet_write_string(sheet, r, c, CutToCellLimit(text).c_str(), f), path);
  };

  // Rows follow one after another. Example: a date and two title pieces put the header at row 3
  // and the first data row at row 4.
  lxw_row_t row = 0;
  if (!request.date.empty()) writeText(row++, 0, "Raport z dnia: " + request.date, plain);
  for (const std::string& piece : RowPieces(request.title)) writeText(row++, 0, piece, titleFormat);
  const lxw_row_t header = row++;
  for (int c = 0; c < cols; ++c) writeText(header, lxw_col_t(c), table.ColName(c), headerFormat);
  for (int r = 0; r < rows; ++r, ++row)
    for (int c = 0; c < cols; ++c) {
      const std::string text = DataCellText(table.GetCell(r, c));
      double number = 0;
      // A cell becomes a number only when textCells is off and ReadsAsNumber accepts its trimmed
      // text; otherwise it is written as a string.
      if (!textCells && ReadsAsNumber(text, &number))
        Check(worksheet_write_number(sheet, row, lxw_col_t(c), number, dataFormat), path);
      else
        writeText(row, lxw_col_t(c), text, dataFormat);
    }
  for (const std::string& piece : RowPieces(request.footer)) writeText(row++, 0, piece, plain);

  // With no data rows the computed widths are ignored and every column keeps the default width.
  const std::vector<double> widths = XlsxColumnWidths(table);
  for (int c = 0; c < cols; ++c)
    Check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), rows > 0 ? widths[c] : LXW_DEF_COL_WIDTH, plain),
          path);
  // Cells typed later into the rest of the sheet are text as well.
  if (textCells && cols < LXW_COL_MAX)
    Check(worksheet_set_column(sheet, lxw_col_t(cols), LXW_COL_MAX - 1, LXW_DEF_COL_WIDTH, plain), path);

  // release comes first, because workbook_close frees the workbook itself; leaving it in the
  // unique_ptr would free it a second time.
  const lxw_error err = workbook_close(book.release());  // frees the workbook whatever the result
  Check(err, path);
}

}  // namespace plenvu

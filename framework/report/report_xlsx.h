#pragma once

#include <string>
#include <vector>

#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"

namespace plenvu {

// "XLS" and "XLST": a real .xlsx workbook, whatever extension the name has.
// Title rows (size 14, bold), the date row, a bold header with double borders,
// data cells with thin borders, footer rows. With `textCells` every cell is
// text-formatted ("@"); without, cells that read as numbers are numbers.
// Throws std::runtime_error (Polish message) when the workbook cannot be written.
void WriteReportXlsx(const TReportRequest& request, const TStrings2D& table, const std::string& path,
                     bool textCells);

// The sheet name made from the file's full path: the characters a sheet name
// may not hold (and a few more) become "_", cut to the last 31 characters.
std::string SheetNameFromPath(const std::string& path);
// Column widths in the spreadsheet's character units, fitted to header and data.
std::vector<double> XlsxColumnWidths(const TStrings2D& table);

}  // namespace plenvu

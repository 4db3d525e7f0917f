#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/report/drk.h"
#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"

namespace plenvu {

// Pixel widths of the printed columns from their "colWidth" values: -1 hides
// a column (-1 in the result), other negative values count as 0; the widths
// share the printable width in proportion (equally when all are 0) and the
// pixels left over go one by one to the columns from the first.
std::vector<int> PrintColumnWidths(const std::vector<int>& colWidths, int printableWidth);
// Numbers are right-aligned; other cells follow the column's "Alignment" property.
TDrkAlign DataCellAlign(std::string_view text, std::string_view alignmentProperty);
// More than 5 columns always print across the page.
inline bool PrintLandscape(int columns, bool asked) { return columns > 5 || asked; }

using TCanvasFactory = std::function<std::unique_ptr<TDrkCanvas>(bool landscape)>;

// The report page: bold title, optional date, framed table with a bold header,
// the footer or "Pozycji: n". Throws when the canvas cannot be made or finished.
void PrintStrings2D(const TCanvasFactory& makeCanvas, const TReportRequest& request, const TStrings2D& table,
                    bool landscape, bool deferLong, int fontSize);
// To a PDF file, or to the default printer when `fileName` is empty.
void PrintStrings2D(const TReportRequest& request, const TStrings2D& table, bool landscape,
                    const std::string& fileName, bool deferLong = true, int fontSize = 10);

}  // namespace plenvu

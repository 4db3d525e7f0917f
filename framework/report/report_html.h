#pragma once

#include <string>

#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// Lines of the HTML report page.
StringList ReportHtmlLines(const TReportRequest& request, const TStrings2D& table);
// The same page with the head that makes a spreadsheet open it as a workbook.
StringList ReportSpreadsheetHtmlLines(const TReportRequest& request, const TStrings2D& table);

// "HTM" and "HTMLXLS": UTF-8, CR LF. Throw on a failed write.
void WriteReportHtml(const TReportRequest& request, const TStrings2D& table, const std::string& path);
void WriteReportSpreadsheetHtml(const TReportRequest& request, const TStrings2D& table,
                                const std::string& path);

}  // namespace plenvu

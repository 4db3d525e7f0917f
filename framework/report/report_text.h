#pragma once

#include <string>

#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// Lines of the tab-separated report shared by the text file and the clipboard.
StringList ReportTextLines(const TReportRequest& request, const TStrings2D& table);
// "TXT": UTF-8, every line ended by CR LF. Throws on a failed write.
void WriteReportText(const TReportRequest& request, const TStrings2D& table, const std::string& path);
// "CLIPB": the same lines as one text, CR LF ended, double quotes turned into apostrophes.
std::string ReportClipboardText(const TReportRequest& request, const TStrings2D& table);

// Saves lines as UTF-8, each ended by CR LF, replacing the file: the report
// files are read on Linux, where text is UTF-8.
void SaveReportLines(const StringList& lines, const std::string& path);

}  // namespace plenvu

#pragma once

#include <string>

#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// Lines of the tab-separated report shared by the text file and the clipboard.
StringList ReportTextLines(const TReportRequest& request, const TStrings2D& table);
// "TXT": code page 1250, every line ended by CR LF. Throws on a failed write.
void WriteReportText(const TReportRequest& request, const TStrings2D& table, const std::string& path);
// "CLIPB": the same lines as one text, CR LF ended, double quotes turned into apostrophes.
std::string ReportClipboardText(const TReportRequest& request, const TStrings2D& table);

// Saves lines as code page 1250 bytes, each ended by CR LF, replacing the file.
// With `references`, characters outside the code page become character references.
void SaveLinesCp1250(const StringList& lines, const std::string& path, bool references);

}  // namespace plenvu

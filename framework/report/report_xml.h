#pragma once

#include <string>
#include <string_view>

#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"
#include "framework/text/text_utils.h"

namespace plenvu {

// An element name made from a column name: the characters that cannot stand
// in an XML name become "_", and "_" is put
// in front when the name cannot start an element name.
std::string TagName(std::string_view columnName);

// The data file; `styleSheetName` (file name without folder) empty for none.
StringList ReportXmlLines(const TReportRequest& request, const TStrings2D& table,
                          const std::string& styleSheetName);
StringList ReportXslLines(const TReportRequest& request, const TStrings2D& table);
// Where the style sheet of a data file goes: the same path with ".xsl".
std::string StyleSheetPath(const std::string& xmlPath);

// "XML": asks whether to write the style sheet and, when it exists, whether to
// overwrite it (No there ends the export with nothing written). Throws on a failed write.
void WriteReportXml(const TReportRequest& request, const TStrings2D& table, const std::string& path,
                    const TAskYesNo& ask);

}  // namespace plenvu

#pragma once

#include <string>
#include <string_view>

#include "framework/report/report_choice_dialog.h"
#include "framework/report/report_request.h"
#include "framework/report/strings2d.h"
#include "framework/report/strings2d_sources.h"

namespace plenvu {

// The format keys' save-dialog filters and proposed extensions.
struct TExportFormat {
  std::string_view key;
  std::string_view extension;  // "" keeps the proposed name as it is
  std::string_view filter;     // "" for the clipboard: no file
};
const TExportFormat* FindExportFormat(std::string_view key);
// The proposed name with its extension replaced (or added).
std::string ProposedFileName(const std::string& name, std::string_view extension);

// Writes the table in a format to a file already chosen ("CLIPB" ignores the
// path). Never opens a window but through `ask`. Throws on failure; false for an unknown key.
bool WriteReport(std::string_view format, const TReportRequest& request, const TStrings2D& table,
                 const std::string& path, bool landscape, const TAskYesNo& ask);

// Asks for the file with the save dialog and writes. False when cancelled or
// the key is unknown; throws when the writer fails.
bool ExportFormatDispatch(const TReportRequest& request, const std::string& fileName, bool landscape,
                          std::string_view format, const TStrings2D& table);

// The entry points of the report windows: the choice dialog "Kolumny raportu",
// the save dialog, the writer. A failure is shown as an error box, never thrown.
// True when something was written.
bool ExportTable(const std::string& title, const std::string& fileName, bool withDate, const std::string& footer,
                 const TStrings2D& table);
bool ExportFromGrid(const std::string& title, const std::string& fileName, bool withDate, const std::string& footer,
                    const TValueListGrid& grid);
bool ExportFromListView(const std::string& title, const std::string& fileName, bool withDate,
                        const std::string& footer, const TListViewData& view);
bool ExportFromDataSet(const std::string& title, const std::string& fileName, bool withDate,
                       const std::string& footer, const TFieldTextFn& text, const TRecordSource& source);

}  // namespace plenvu

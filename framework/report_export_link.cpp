#include "framework/report_export_link.h"

namespace plenvu {

// The report export has not been wired here yet.
bool ValueListExportAvailable() { return false; }
void ExportValueList(const std::string&, const TQelValueListEditor&) {}
bool ListViewExportAvailable() { return false; }
void ExportListView(const std::string&, const TQelListView&) {}

}  // namespace plenvu

#pragma once

#include <string>

namespace plenvu {

class TQelListView;
class TQelValueListEditor;

// The one road from a report window's "Zapisz ..." into the report export.
// While a content type has no export behind it, its window shows no "Zapisz ..." link.
bool ValueListExportAvailable();
void ExportValueList(const std::string& title, const TQelValueListEditor& grid);
bool ListViewExportAvailable();
void ExportListView(const std::string& title, const TQelListView& view);

}  // namespace plenvu

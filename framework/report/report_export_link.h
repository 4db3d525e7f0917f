#pragma once

#include <string>

#include "framework/report/strings2d_sources.h"

namespace plenvu {

class TQelListView;
class TQelValueListEditor;

// The road from a report window's "Zapisz ..." into the report export: the
// window's caption is the title and the proposed file name, no date, no footer.
void ExportValueList(const std::string& title, const TQelValueListEditor& grid);
void ExportListView(const std::string& title, const TQelListView& view);

// What the export reads of the two controls.
TValueListGrid ToValueListGrid(const TQelValueListEditor& grid);
TListViewData ToListViewData(const TQelListView& view);

}  // namespace plenvu

#pragma once

#include <string>

#include "framework/text/text_utils.h"

class QPlainTextEdit;

namespace plenvu {

class TQelListItem;
class TQelListView;

// The texts that the report windows' "Kopiuj" puts on the clipboard.
StringList MemoLines(const QPlainTextEdit& memo);
std::string MemoCopyText(const QPlainTextEdit& memo);  // lines joined by CR LF
// Column 0 is the row's caption, column k its sub-item k - 1 ("" when missing).
std::string ListViewCellText(const TQelListItem& item, int column);
// The selected row as "column caption=cell" lines joined by CR; "-brak danych--" without one.
std::string ListViewRecordText(const TQelListView& view);
// A header line of the column captions and one line per row, fields joined by
// tabs, lines by CR (none after the last).
std::string ListViewTableText(const TQelListView& view);

}  // namespace plenvu

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plenvu {

class TQelListColumn;
class TQelListView;

// The list view's rows as the "Data" property of a form resource
// (little-endian; texts UTF-8, each at most 255 bytes, cut on a character
// boundary). Empty when nothing is to be stored: no rows, or owner data.
std::string WriteItemsData(const TQelListView& view);
// Clears the rows and reads them from `block`. A short or damaged block stops
// the reading cleanly: false, and only the rows read whole before it are kept.
bool ReadItemsData(TQelListView& view, std::string_view block);

// A column's "WidthType": stored only for a width the view computes itself.
std::optional<std::int32_t> WidthTypeOf(const TQelListColumn& column);

}  // namespace plenvu

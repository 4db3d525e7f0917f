#pragma once

#include <string>
#include <string_view>

namespace plenvu {

// Filters are written "description|patterns|description|patterns", patterns
// separated by ";" ("Pliki png|*.png").

// Asks for a file to open; "" when cancelled. A typed name without an
// extension gets the first pattern's extension of the first filter entry.
std::string OpenFileDialog(const std::string& filter, const std::string& initial, const std::string& title);
// Asks for a file to save, with the overwrite question; "" when cancelled.
std::string SaveFileDialog(const std::string& filter, const std::string& proposed,
                           const std::string& title = "Zapisz jako");
// The save dialog's overwrite question for `path`; true to replace it. Enter
// alone answers "Nie".
bool AskToReplace(const std::string& path);

// Pure rules behind the two dialogs.
std::string DefaultExtensionFromFilter(std::string_view filter);  // ".JPG", or "" when none
std::string ApplyDefaultExtension(const std::string& chosen, std::string_view filter);
// ApplyDefaultExtension, naming the existing file whose extension differs only
// in case when there is one ("scan" gives scan.jpg beside it for ".JPG").
std::string WithDefaultExtension(const std::string& chosen, std::string_view filter);
// 1-based filter entry whose patterns hold the path's extension; 0 when none.
int FilterIndexFor(std::string_view filter, std::string_view path);
// The filter as Qt's name filters ("Pliki png (*.png)"), one per entry.
std::string QtNameFilters(std::string_view filter);
// The extension of filter entry `index` (1-based) to add to a typed name without one.
std::string FilterEntryExtension(std::string_view filter, int index);

}  // namespace plenvu

// Feeds arbitrary bytes to the settings reader as the ".props" file would hand them over (code page 1250 or
// UTF-8, any line ends): reading must end with a store whose saved text reads back as the same entries, so
// that a damaged file never grows or changes further on each run.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/settings/props.h"
#include "framework/text/cp1250.h"

namespace {

bool SameEntries(const plenvu::TProps& a, const plenvu::TProps& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (a.NameAt(i) != b.NameAt(i) || a.ValueAt(i) != b.ValueAt(i)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  plenvu::TProps settings('\r');
  settings.SetText(plenvu::DecodeSettingsFile(bytes));
  for (int i = 0; i < settings.Count(); ++i)
    if (settings.GetValue(settings.NameAt(i)) != settings.ValueAt(i)) __builtin_trap();
  const std::string saved = settings.SaveToText();
  plenvu::TProps reread('\r');
  reread.SetText(plenvu::DecodeSettingsFile(saved));
  if (!SameEntries(settings, reread)) __builtin_trap();
  return 0;
}

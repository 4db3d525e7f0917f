// Feeds arbitrary text to the macro reader as the settings or a ".qzm" file would hand it over: reading,
// planning a replay and an undo must end with a plan, and every step must name a control of the key table
// and carry only a finite value, since the window hands it straight to a setter.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "editor/macros/macro_table.h"
#include "editor/macros/macro_text.h"

namespace {

const std::set<std::string_view>& KnownControls() {
  static const std::set<std::string_view> names = [] {
    std::set<std::string_view> out;
    for (const plenvu::MacroKey& k : plenvu::MacroKeyTable()) {
      if (k.control) out.insert(k.control);
      for (const plenvu::MacroButtonGroup& g : k.groups) {
        if (g.neutral.button) out.insert(g.neutral.button);
        for (const plenvu::MacroButton& m : g.members) out.insert(m.button);
      }
    }
    return out;
  }();
  return names;
}

void CheckPlan(const std::vector<plenvu::MacroStep>& steps) {
  using Op = plenvu::MacroStep::Op;
  for (const plenvu::MacroStep& step : steps) {
    const bool named = step.op != Op::ResetGains && step.op != Op::EdgePlane;
    if (named && !KnownControls().count(step.control)) __builtin_trap();
    if (step.value && !std::isfinite(*step.value)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const plenvu::MacroPairs pairs = plenvu::ParseMacro(text);
  for (const auto& [name, value] : pairs)
    if (name.empty() || name.find_first_of(";=") != std::string::npos) __builtin_trap();
  CheckPlan(plenvu::PlanReplay(text));
  CheckPlan(plenvu::PlanUndo(text));
  // Cleaning what is to be stored leaves nothing for a second cleaning.
  const std::string clean = plenvu::CleanMacroText(text);
  if (plenvu::CleanMacroText(clean) != clean) __builtin_trap();
  plenvu::MacroHint(text);
  return 0;
}

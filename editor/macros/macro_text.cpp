/*
 * Turns the window's recorded control state into macro text and turns macro text back into lists
 * of steps that replay or undo it. DescribeAdjustments walks MacroKeyTable in order, asking
 * KeyToken for each key and ButtonTokens for its button groups. ParseMacro and MacroLookup read
 * the text back as name=value pairs. PlanReplay and PlanUndo walk the same table and produce
 * MacroStep lists, so the table's order fixes both the token order and the step order. No state is
 * kept between calls.
 */
#include "editor/macros/macro_text.h"

#include "editor/macros/macro_table.h"
#include "framework/text/cp1250.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

bool Differs(const MacroValue& v) {
  return v.single ? float(v.value) != float(v.value0) : v.value != v.value0;
}

bool IsValueKind(MacroControl kind) {
  return kind == MacroControl::Setter || kind == MacroControl::Slider || kind == MacroControl::Gain;
}

const MacroValue* Find(const MacroState& state, std::string_view control) {
  const auto it = state.values.find(control);
  return it == state.values.end() ? nullptr : &it->second;
}

bool IsDown(const MacroState& state, const char* button) { return button && state.down.count(button); }

// Returns true when any value key whose inside names this lead has a control that differs from its
// initial value. Controls missing from the state are not counted.
bool GroupDiffers(const MacroState& state, const MacroKey& lead) {
  for (const MacroKey& k : MacroKeyTable()) {
    if (!IsValueKind(k.kind) || !k.inside || std::string_view(k.inside) != lead.key) continue;
    if (const MacroValue* v = Find(state, k.control); v && Differs(*v)) return true;
  }
  return false;
}

// The token of one key, or "" when the key is not written.
std::string KeyToken(const MacroState& state, const MacroKey& k) {
  std::string value;
  switch (k.kind) {
    case MacroControl::Setter:
    case MacroControl::Slider:
    case MacroControl::Gain: {
      const MacroValue* v = Find(state, k.control);
      if (!v) return {};
      // When the lead is at its initial value but a key inside it differs, the lead is still
      // written. Without this, DescribeAdjustments would skip the inner key, because its lead was
      // never written.
      const bool write = Differs(*v) || k.always || (k.leadsGroup && GroupDiffers(state, k));
      if (!write) return {};
      value = MacroNumber(*v);
      break;
    }
    case MacroControl::CheckT:
      if (!IsDown(state, k.control)) return {};
      value = "T";
      break;
    case MacroControl::CheckTN:
      value = IsDown(state, k.control) ? "T" : "N";
      break;
  }
  return std::string(k.key) + "=" + value + ";";
}

// With all set, every down member is written. Otherwise only the first down member is written, or
// the neutral button when no member is down and the neutral has a key. When neither applies,
// nothing is written.
std::string ButtonTokens(const MacroState& state, const MacroButtonGroup& group) {
  std::string out;
  const MacroButton* pick = nullptr;
  for (const MacroButton& m : group.members) {
    if (!IsDown(state, m.button)) continue;
    if (group.all) {
      out += std::string(m.key) + "=T;";
    } else if (!pick) {
      pick = &m;
    }
  }
  if (!group.all && !pick && group.neutral.key) pick = &group.neutral;
  if (pick) out += std::string(pick->key) + "=T;";
  return out;
}

// A key counts only when its lead key (if any) is there too; one that is
// always written with its lead counts whenever the lead does, missing or not.
std::optional<std::string> Present(const MacroPairs& pairs, const MacroKey& k) {
  // A key whose lead is missing counts as absent, even when the key itself is in the text. A
  // missing key marked both inside and always comes back as an empty value.
  if (k.inside && !MacroLookup(pairs, k.inside)) return std::nullopt;
  std::optional<std::string> value = MacroLookup(pairs, k.key);
  if (!value && k.inside && k.always) value.emplace();
  return value;
}

std::optional<double> Number(const std::string& text) {
  double v = 0;
  if (!ParseDouble(text, v)) return std::nullopt;
  return v;
}

bool HoldsT(const MacroPairs& pairs, const char* key) { return key && MacroLookup(pairs, key) == "T"; }

void AddButtons(const MacroPairs& pairs, const MacroKey& k, std::vector<MacroStep>& steps) {
  using Op = MacroStep::Op;
  for (const MacroButtonGroup& g : k.groups) {
    if (g.all) {
      // Every member gets a Down step, on only when its key holds "T". So unmarked members are put
      // up, not left as they were.
      for (const MacroButton& m : g.members) steps.push_back({Op::Down, m.button, {}, HoldsT(pairs, m.key)});
      continue;
    }
    // The neutral button is pressed first, so the group ends on it when no member is marked.
    if (g.neutral.button) steps.push_back({Op::Down, g.neutral.button, {}, true});
    for (const MacroButton& m : g.members) {
      if (!HoldsT(pairs, m.key)) continue;
      steps.push_back({Op::Down, m.button, {}, true});
      if (g.firstMarkedWins) break;
    }
  }
}

void AddValue(const MacroKey& k, const std::string& text, std::vector<MacroStep>& steps) {
  using Op = MacroStep::Op;
  switch (k.kind) {
    case MacroControl::Setter:
    case MacroControl::Slider:
    case MacroControl::Gain:
      // Text that does not parse gives no value, and Set then uses the control's initial value.
      steps.push_back({k.apply == MacroApply::Detached ? Op::SetDetached : Op::Set, k.control, Number(text)});
      break;
    case MacroControl::CheckT:
      // Replay only ever checks this box.
      if (text == "T") steps.push_back({Op::Check, k.control, {}, true});
      break;
    case MacroControl::CheckTN:
      steps.push_back({Op::Check, k.control, {}, TextToBool(text)});
      break;
  }
}

}  // namespace

std::string MacroNumber(const MacroValue& v) {
  return v.single ? FormatFloat32(float(v.value)) : FormatFloat(v.value);
}

std::string DescribeAdjustments(const MacroState& state) {
  std::string out;
  // These tokens each start with a space. The rotation is written with one decimal.
  if (state.rotationDeg != 0) out += " R:" + FormatFixed(state.rotationDeg, 1) + "\u00B0;";
  if (state.projectionX != 0) out += " Px:" + std::to_string(state.projectionX) + ";";
  if (state.projectionY != 0) out += " Py:" + std::to_string(state.projectionY) + ";";
  std::set<std::string_view> written;
  for (const MacroKey& k : MacroKeyTable()) {
    // A key inside a lead is considered only when the lead's token was already written in this
    // pass. This relies on leads coming earlier in the table.
    if (k.inside && !written.count(k.inside)) continue;
    const std::string token = KeyToken(state, k);
    if (token.empty()) continue;
    written.insert(k.key);
    out += token;
    for (const MacroButtonGroup& g : k.groups) out += ButtonTokens(state, g);
  }
  return out;
}

MacroPairs ParseMacro(std::string_view text) {
  MacroPairs pairs;
  // Byte-order marks are removed wherever they appear, not only at the start, before the text is
  // split on ";".
  const std::string clean = ReplaceAll(text, kUtf8ByteOrderMark, "");
  for (const std::string& piece : SplitToList(clean, ";", true)) {
    const std::size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    std::string key = Trim(piece.substr(0, eq));
    if (key.empty()) continue;
    pairs.emplace_back(std::move(key), Trim(piece.substr(eq + 1)));
  }
  return pairs;
}

std::optional<std::string> MacroLookup(const MacroPairs& pairs, std::string_view key) {
  for (const auto& [name, value] : pairs) {
    // Names match in any case and the first match decides. For example, "A=;A=1" gives no value
    // for A, because the empty first pair hides the later one.
    if (!SameText(name, key)) continue;
    if (value.empty()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

std::vector<MacroStep> PlanReplay(std::string_view text) {
  const MacroPairs pairs = ParseMacro(text);
  std::vector<MacroStep> steps;
  // White balance and the colour temperature go first, then the rest in table order.
  for (const bool early : {true, false}) {
    for (const MacroKey& k : MacroKeyTable()) {
      if (k.early != early || k.apply == MacroApply::RecordOnly) continue;
      const std::optional<std::string> v = Present(pairs, k);
      if (!v) continue;
      if (k.buttonsFirst) AddButtons(pairs, k, steps);
      AddValue(k, *v, steps);
      if (!k.buttonsFirst) AddButtons(pairs, k, steps);
    }
  }
  return steps;
}

std::vector<MacroStep> PlanUndo(std::string_view text) {
  using Op = MacroStep::Op;
  const MacroPairs pairs = ParseMacro(text);
  std::vector<MacroStep> steps;
  bool edge_plane = false;
  for (const MacroKey& k : MacroKeyTable()) {
    // Check boxes (None) and RecordOnly keys are left alone, and buttons are never touched by
    // undo.
    if (k.apply == MacroApply::RecordOnly || k.apply == MacroApply::None) continue;
    if (!Present(pairs, k)) continue;
    // Only a gain key without a lead adds a ResetGains step. Gain keys inside a lead add no step
    // of their own.
    if (k.kind == MacroControl::Gain) {
      if (!k.inside) steps.push_back({Op::ResetGains, {}});
      continue;
    }
    // The edge plane step is added once, before the first key that needs it.
    if (k.edgePlane && !edge_plane) {
      steps.push_back({Op::EdgePlane, {}});
      edge_plane = true;
    }
    if (k.apply == MacroApply::Detached) {
      steps.push_back({Op::ResetDetached, k.control});
    } else {
      // on set to true makes RunStep fire the control's drag start before resetting it.
      steps.push_back({Op::Reset, k.control, {}, true});
    }
  }
  return steps;
}

std::string MacroHint(std::string_view text) { return ReplaceAll(text, ";", "\n"); }

std::string CleanMacroText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Bytes at or above a space are kept, including the high bytes of multi-byte characters. For
    // example, "a=1\r\nb=2" becomes "a=1;b=2": the \r adds the ";" and the \n then finds one
    // already there.
    if (static_cast<unsigned char>(c) >= ' ') {
      out += c;
    } else if ((c == '\r' || c == '\n') && !out.empty() && out.back() != ';') {
      // A file typed one pair to a line without the ";" still ends each pair there.
      out += ';';
    }
  }
  // Only after the control characters are gone: a mark behind them, or a second one, would lead otherwise.
  std::size_t marks = 0;
  // Any number of marks in a row at the start are removed.
  while (std::string_view(out).substr(marks, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    marks += kUtf8ByteOrderMark.size();
  return out.erase(0, marks);
}

}  // namespace plenvu

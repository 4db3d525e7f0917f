#pragma once

#include <string_view>
#include <vector>

namespace plenvu {

// What kind of thing a macro key stands for.
enum class MacroControl {
  Setter,     // TSetter: a float value against its value0
  Slider,     // TSetterV: a double Value against its Value0
  Gain,       // a white-balance gain of the engine, neutral at 1.0
  CheckT,     // a check box written as "=T" when checked; replay only checks it
  CheckTN,    // a check box written as "=T" or "=N"; replay sets it either way
};

// How replay and undo treat a key.
enum class MacroApply {
  Value,       // the control's change handler runs; undo fires its drag start first
  Detached,    // set with the change handler detached: the engine's value stays
  RecordOnly,  // written for older readers, never read back
  None,        // read by replay only (check boxes): undo leaves it
};

struct MacroButton {
  const char* button;  // the control's name
  const char* key;     // nullptr: never written
};

// Mode buttons written after their setter's value.
struct MacroButtonGroup {
  // Put down before the members on replay; written, when it has a key, in
  // place of a member when no member is down.
  MacroButton neutral;
  // Every member that is down is written, and replay sets each member's state
  // from its key; otherwise the first member down is written and replay puts
  // each member whose key holds "T" down in turn, so the last of them wins.
  bool all;
  std::vector<MacroButton> members;
  // Replay puts only the first member whose key holds "T" down.
  bool firstMarkedWins = false;
};

// One key of the macro text. The table's order is the recording order.
struct MacroKey {
  const char* key;
  const char* control;
  MacroControl kind;
  MacroApply apply = MacroApply::Value;
  // Written and read only together with this earlier key.
  const char* inside = nullptr;
  // Written whenever its lead key is, even at the initial value; so replay
  // reads it whenever the lead key is there, a missing value as an empty one.
  bool always = false;
  // Written when any value key inside it differs, even when it does not.
  bool leadsGroup = false;
  // Replayed before the other keys, buttons before the value.
  bool early = false;
  bool buttonsFirst = false;
  // Undo computes the edge plane before the first such key.
  bool edgePlane = false;
  std::vector<MacroButtonGroup> groups = {};
};

const std::vector<MacroKey>& MacroKeyTable();
const MacroKey* FindMacroKey(std::string_view key);

// Names standing for the engine's white-balance gains in the table.
inline constexpr const char* kGainR = "WbGainR";
inline constexpr const char* kGainG = "WbGainG";
inline constexpr const char* kGainB = "WbGainB";

}  // namespace plenvu

#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plenvu {

// A recorded control's value and the value it starts at. Setters and gains
// keep floats, sliders doubles: a value is compared and written in its own type.
struct MacroValue {
  double value = 0;
  double value0 = 0;
  bool single = true;  // a float
};

// What recording reads from the window, by control name.
struct MacroState {
  std::map<std::string, MacroValue, std::less<>> values;
  std::set<std::string, std::less<>> down;  // buttons down, boxes checked
  float rotationDeg = 0;
  int projectionX = 0, projectionY = 0;
};

// The macro text of a state: " R:", " Px:", " Py:" tokens, then key=value;
// for every key of the table whose control is away from its initial value.
std::string DescribeAdjustments(const MacroState& state);

// The number as a macro writes it: "." and the shortest text that reads back
// as the same value of its type.
std::string MacroNumber(const MacroValue& v);

// The name=value pairs of a macro text, forgiving: blanks, line ends and
// byte-order marks around a pair are dropped, pairs without "=" skipped.
using MacroPairs = std::vector<std::pair<std::string, std::string>>;
MacroPairs ParseMacro(std::string_view text);
// The value of the first pair named `key` (any case); absent when missing or empty.
std::optional<std::string> MacroLookup(const MacroPairs& pairs, std::string_view key);

// One step of a replay or an undo, done by the window in order.
struct MacroStep {
  enum class Op {
    Set,         // control := value; the initial value when there is none
    SetDetached, // the same with the control's change handler detached
    Down,        // button := down (on) or up
    Check,       // check box := on
    Reset,       // drag start (when dragStart), then control := its initial value
    ResetDetached,
    ResetGains,  // white-balance gains := 1.0 and the panel's reset
    EdgePlane,   // the edge plane computed from the source
  };
  Op op;
  std::string control;
  std::optional<double> value = {};
  bool on = false;
  bool operator==(const MacroStep&) const = default;
};

// Replay adds the macro's values to the current state; absent keys are left alone.
std::vector<MacroStep> PlanReplay(std::string_view text);
// Undo returns the macro's controls to their initial values; buttons stay.
std::vector<MacroStep> PlanUndo(std::string_view text);

// The play button's tool tip: one token per line.
std::string MacroHint(std::string_view text);

// What may be stored as a macro: the text without line ends and NULs, which the
// settings file cannot hold inside a value, and without a leading byte-order mark.
// A line end after a pair that lacks its ";" stands for it.
std::string CleanMacroText(std::string_view text);

}  // namespace plenvu

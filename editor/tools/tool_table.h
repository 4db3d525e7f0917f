#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/geometry/geometry_context.h"

namespace plenvu {

// What a control asks of the preview after writing its value.
enum class RenderKind {
  None,
  RP,    // tone and colour stages over the current work bitmap
  SRP,   // source stage first, then RP
  FULL,  // geometric stage, then RP
};

// When that render is asked for at all.
enum class RenderGate {
  Always,
  SkyOn,             // the sky effect is on
  SkyThresholdRead,  // a step reads the sky threshold: the sky, the HDRI effect, the sky-only channel saturation
  OwnSkyShown,       // the sky is on and the user's own picture is the chosen one
  HdriActive,        // HDRI strength above 0
  LevelsMidMoved,    // Setter_M away from its initial value
  DetailActive,      // Setter_Fg above its initial value
  SunActive,         // the sun is not 1.0
  GreenGammaActive,  // green channel gamma is not 1.0, and only outside the render lock
  WhiteBalanceActive,  // a white-balance gain is not 1.0
};

// The drag start (OnInitChange) a control runs.
enum class DragStart {
  None,
  Common,  // Setter_RInitChange
  Always,  // Setter_OInitChange, Setter_FgInitChange: unconditional
  Hdri,    // Setter_cs_rInitChange: while the HDRI strength is above 0
  Detail,  // Setter_wagaFgInitChange: while Setter_Fg is above its initial value
  Sky,     // Setter_cjInitChange: while the sky is on
};

// The all-channel setter a channel control follows.
enum class Follows {
  None,
  SaturationRgb,  // Setter_S_RGB: the follower's handler does nothing under the guard
  MidRgb,         // Setter_M_rgb: the follower writes but leaves the render to the leader
};

// Writes the control's value (setter value or slider Value) into the engine.
using ValueWrite = void (*)(Engine& engine, double v);

struct SetterSpec {
  const char* name;
  const char* hint;
  float min, max, value0;
  const char* panel;
  ValueWrite write;  // nullptr: writes nothing
  RenderKind render;
  RenderGate gate;
  DragStart drag;
  Follows follows = Follows::None;
  std::uint32_t colour = 0xFF0000;  // drum colour, 0xRRGGBB
  bool hidden = false;
};

// The slider's track colour while it stands away from its initial value.
enum class LineColour { Keep, Red, Green, Blue };

struct SliderSpec {
  const char* name;
  const char* hint;
  double value0;
  const char* panel;
  ValueWrite write;
  RenderKind render;
  RenderGate gate;
  DragStart drag;
  Follows follows;
  LineColour line;
};

struct ModeButtonSpec {
  const char* name;
  int band;  // the enumerator of the group's ToneControls member
};

// Mutually exclusive buttons that choose the tonal band of one adjustment.
struct ModeGroupSpec {
  const char* handler;  // the click handler's name, also the group's name
  const char* panel;
  std::vector<ModeButtonSpec> buttons;  // the first is down at start
  void (*select)(ToneControls& controls, int band);
  bool (*active)(const Engine& engine);  // a click re-renders only while this holds
  RenderKind render;
};

enum class ToggleStyle { CheckBox, SpeedButton };

struct ToggleSpec {
  const char* name;
  const char* caption;
  const char* hint;
  const char* panel;
  ToggleStyle style;
  bool initial;
  void (*write)(Engine& engine, GeometryContext& geometry, bool on);
  RenderKind render;
  RenderGate gate;
  bool hidden = false;
};

// The buttons of group 133: each brings its tool panel to the front.
struct PanelButtonSpec {
  const char* name;
  const char* caption;
  const char* hint;
  const char* panel;
};

const std::vector<SetterSpec>& SetterTable();
const std::vector<SliderSpec>& SliderTable();
const std::vector<ModeGroupSpec>& ModeGroupTable();
const std::vector<ToggleSpec>& ToggleTable();
const std::vector<PanelButtonSpec>& PanelButtonTable();

const SetterSpec* FindSetterSpec(std::string_view name);

// Name of the always-visible part of the column and of the hidden developer panel.
inline constexpr const char* kColumnPanel = "PanelGamma";
inline constexpr const char* kDeveloperPanel = "panelTest";

}  // namespace plenvu

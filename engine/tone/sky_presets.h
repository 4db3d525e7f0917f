#pragma once

#include <array>

#include "engine/planes.h"

namespace plenvu {

// The seven gradient skies of the swatch panels nn1..nn7: top and bottom colour.
struct SkyPreset {
  TRgbF top, bottom;
};

inline constexpr std::array<SkyPreset, 7> kSkyPresets = {{
    {{79, 139, 217}, {233, 245, 255}},
    {{42, 87, 152}, {139, 190, 233}},
    {{55, 105, 168}, {119, 174, 230}},
    {{55, 106, 171}, {154, 195, 227}},
    {{77, 133, 207}, {139, 202, 255}},
    {{98, 143, 202}, {222, 243, 255}},
    {{140, 194, 255}, {255, 254, 254}},
}};

// The swatch number (1..8) of the user's own sky picture.
inline constexpr int kOwnSkyPanel = 8;

}  // namespace plenvu

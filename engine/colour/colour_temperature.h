#pragma once

namespace plenvu {

// The colour of a black body at `kelvin` (limited to 1000..40000), each
// channel in 0..255. 6600 K gives exactly (255, 255, 255).
void KelvinToRgb(float kelvin, float& R, float& G, float& B);

// Lightens each channel towards 255 by its filter's opacity in percent:
// 0 leaves it, 100 makes it 255.
void ApplyColorFilters(float& R, float& G, float& B, float opacityR, float opacityG,
                       float opacityB);

}  // namespace plenvu

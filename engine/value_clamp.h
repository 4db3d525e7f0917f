#pragma once

#include "engine/planes.h"

namespace plenvu {

// Only when some V of the plane reaches `limit`: every V into
// [0.01, limit - 0.01]. Otherwise nothing is touched, not even V below 0.
void ClampValuePlane(TmatrixHSV& plane, float limit = 255.0f);

}  // namespace plenvu

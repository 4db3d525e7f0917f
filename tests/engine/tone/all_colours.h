#pragma once

#include "engine/bitmap32.h"

namespace plenvu {

// Every 8-bit colour once, in a 4096 x 4096 picture.
inline Bitmap32 AllColours() {
  Bitmap32 b(4096, 4096);
  for (int y = 0; y < 4096; ++y)
    for (int x = 0; x < 4096; ++x) {
      const unsigned c = unsigned(y) * 4096 + unsigned(x);
      b.SetPixel(x, y, MakeColor32(c >> 16, (c >> 8) & 255, c & 255));
    }
  return b;
}

}  // namespace plenvu

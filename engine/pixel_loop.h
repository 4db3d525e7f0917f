#pragma once

#include "engine/planes.h"

namespace plenvu {

// Runs fn(pixel, x, y) over every pixel of the plane, rows in parallel.
// For steps where each pixel depends only on itself, so that the result is
// the same for any thread count.
template <class T, class Fn>
void ForEachPixel(Plane<T>& plane, Fn&& fn) {
  const int w = plane.Width(), h = plane.Height();
#pragma omp parallel for schedule(dynamic, 16)
  for (int y = 0; y < h; ++y) {
    T* row = plane.Row(y);
    for (int x = 0; x < w; ++x) fn(row[x], x, y);
  }
}

// v = fn(v) on the V of every cell of a plane of pixels or of V alone.
template <class T, class Fn>
void MapEachValue(Plane<T>& plane, Fn&& fn) {
  ForEachPixel(plane, [&](T& cell, int, int) { ValueOf(cell) = fn(ValueOf(cell)); });
}

}  // namespace plenvu

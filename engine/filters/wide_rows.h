#pragma once

#include "engine/planes.h"

namespace plenvu {

// The neighbourhood filters take their rows four pixels at a time in AVX2
// registers when the processor has them, with every pixel's operations in
// the same order and precision as the pixel-by-pixel code, so that both give
// the same bits. Tests turn the wide rows off to compare the two.
bool& WideFilterRowsAllowed();
bool WideFilterRows();

// The V of pixels [0, returned) of a row into `v`.
int WideValuesOf(const THsvF* px, float* v, int width);
// A plane of V alone is its own row of values: all of them.
int WideValuesOf(const float* values, float* v, int width);

// Cells [1, returned) of one row of a 3 x 3 convolution, `k` indexed
// (column, row) as a TKernel, each cell limited to 0..255 after `divisor`:
// what RowConvolution::Floats gives them. Needs width >= 3; the caller does
// the first cell and those from the returned one on.
int WideConvolution3Row(const double (&k)[3][3], double divisor, const float* r0, const float* r1, const float* r2,
                        float* out, int width);

// The same for RGB rows, each cell the largest of its three limited
// channels: what RowConvolution::Rgb gives them.
int WideConvolution3RgbRow(const double (&k)[3][3], double divisor, const TRgbF* r0, const TRgbF* r1,
                           const TRgbF* r2, float* out, int width);

// Pixels [0, returned) of a sharpened row: V moved away from its smoothing
// `s` by `darker` or `lighter`, limited to 0..255, as SharpenValue does; `v`
// holds the row's V as it was.
int WideSharpenRow(const float* v, const float* s, double darker, double lighter, THsvF* px, int width);
int WideSharpenRow(const float* v, const float* s, double darker, double lighter, float* values, int width);

// Pixels [0, returned) of a detail-filtered row at one weight for all:
// V + (c - V) * weight, as DetailFilterV does; `v` holds the row's V.
int WideDetailRow(const float* v, const float* c, double weight, THsvF* px, int width);
int WideDetailRow(const float* v, const float* c, double weight, float* values, int width);

}  // namespace plenvu

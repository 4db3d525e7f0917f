#pragma once

#include "vendor_controls/graphics/vnd_bitmap.h"

namespace plenvu::vendor {

struct VndRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const VndRect&) const = default;
};
// Scales `source` by the smaller of the two ratios so that it fits `target`, anchored at its top-left corner.
VndRect FitRect(const VndRect& source, const VndRect& target);

void FillBitmap(VndBitmap& bitmap, VndColour colour);

// The raster operations the library draws with: copy, AND and OR of the colour bits.
enum class RasterOp { SrcCopy, SrcAnd, SrcPaint };
// Combines the `source` pixels of (sx, sy, width, height) into `target` at (x, y); whatever falls outside
// either bitmap is left out.
void BitBlt(VndBitmap& target, int x, int y, int width, int height, const VndBitmap& source, int sx, int sy,
            RasterOp op);

// The two bitmaps that draw `bitmap` with `transparent` see-through: the mask is white where the bitmap
// holds the transparent colour and black elsewhere, and the image is the bitmap with those pixels black.
// Drawing the mask with SrcAnd and then the image with SrcPaint leaves the target as it was under the
// transparent pixels.
struct TransparentPair {
  VndBitmap mask;
  VndBitmap image;
};
TransparentPair BuildMask(const VndBitmap& bitmap, VndColour transparent);

// How DrawBitmap places a bitmap in its rectangle; flags combine.
enum DrawFlag : unsigned {
  dfPalette = 1u << 0,       // select and realise the bitmap's palette (no palettes here: nothing to do)
  dfClip = 1u << 1,          // nothing drawn outside the rectangle
  dfTransparent = 1u << 2,   // pixels of the transparent colour leave the target as it was
  dfStretch = 1u << 3,       // scaled to fill the rectangle
  dfProportional = 1u << 4,  // scaled to fit the rectangle, keeping its proportions (FitRect)
  dfTile = 1u << 5,          // repeated across the rectangle from its top-left corner, always clipped to it
};
// Without a size flag the bitmap is drawn at its own size at the rectangle's top-left corner. Tiling wins
// over stretching and stretching over proportional fitting. Scaling picks the nearest source pixel.
void DrawBitmap(VndBitmap& target, const VndRect& rect, const VndBitmap& bitmap, unsigned flags,
                VndColour transparent = 0);

}  // namespace plenvu::vendor

/*
 * Draws bitmaps onto bitmaps with AND, OR or copy. BitBlt copies at natural size, clipped to both
 * bitmaps. DrawBitmap picks the placement from its flags (natural size, stretched, fitted with
 * FitRect, or tiled) and sends every copy through DrawOnce and StretchBlt. For transparency,
 * BuildMask makes a pair. ANDing the mask keeps the target under transparent pixels and blackens
 * it under opaque ones. ORing the image, black where transparent, then fills in the opaque pixels.
 */
#include "vendor_controls/graphics/vnd_graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace plenvu::vendor {

namespace {

constexpr VndColour White = 0xFFFFFF, Black = 0x000000;

// When the rectangles do not overlap, the result collapses to zero width or height rather than
// going negative.
VndRect Intersect(const VndRect& a, const VndRect& b) {
  VndRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

VndColour Combine(VndColour target, VndColour source, RasterOp op) {
  switch (op) {
    case RasterOp::SrcAnd: return target & source;
    case RasterOp::SrcPaint: return target | source;
    // SrcCopy, and any value not listed, returns the source unchanged.
    case RasterOp::SrcCopy: break;
  }
  return source;
}

// Draws `source` scaled onto `dest` (nearest pixel), only within `clip` and the target.
void StretchBlt(VndBitmap& target, const VndRect& dest, const VndBitmap& source, const VndRect& clip, RasterOp op) {
  // Also guards the divisions by the destination size below.
  if (dest.Width() <= 0 || dest.Height() <= 0 || source.Empty()) return;
  const VndRect area = Intersect(Intersect(dest, clip), {0, 0, target.Width(), target.Height()});
  for (int y = area.top; y < area.bottom; ++y) {
    // Nearest pixel by truncation: with a destination of height 20 and a source of 10, offset 7
    // maps to 70 / 20 = 3. The 64-bit product avoids overflow.
    const int sy = int(std::int64_t(y - dest.top) * source.Height() / dest.Height());
    for (int x = area.left; x < area.right; ++x) {
      const int sx = int(std::int64_t(x - dest.left) * source.Width() / dest.Width());
      target.SetPixel(x, y, Combine(target.Pixel(x, y), source.Pixel(sx, sy), op));
    }
  }
}

void DrawOnce(VndBitmap& target, const VndRect& dest, const VndBitmap& bitmap, const VndRect& clip,
              const TransparentPair* pair) {
  if (pair) {
    // The order matters: the mask must clear the opaque area before the image is ORed in.
    StretchBlt(target, dest, pair->mask, clip, RasterOp::SrcAnd);
    StretchBlt(target, dest, pair->image, clip, RasterOp::SrcPaint);
  } else {
    StretchBlt(target, dest, bitmap, clip, RasterOp::SrcCopy);
  }
}

}  // namespace

VndRect FitRect(const VndRect& source, const VndRect& target) {
  // An empty source gives a zero-size rectangle at the target's corner.
  if (source.Width() <= 0 || source.Height() <= 0) return {target.left, target.top, target.left, target.top};
  const double scale = std::min(static_cast<double>(target.Width()) / source.Width(),
                                static_cast<double>(target.Height()) / source.Height());
  // Example: a 40x20 source in a 100x100 target scales by min(2.5, 5) = 2.5 to 100x50, anchored
  // top-left rather than centred.
  const int width = static_cast<int>(std::nearbyint(source.Width() * scale));
  const int height = static_cast<int>(std::nearbyint(source.Height() * scale));
  return {target.left, target.top, target.left + width, target.top + height};
}

void FillBitmap(VndBitmap& bitmap, VndColour colour) {
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) bitmap.SetPixel(x, y, colour);
}

void BitBlt(VndBitmap& target, int x, int y, int width, int height, const VndBitmap& source, int sx, int sy,
            RasterOp op) {
  // Only the part that lies inside both bitmaps is drawn.
  const int left = std::max({0, -x, -sx}), top = std::max({0, -y, -sy});
  // A negative x or sx skips that many leading columns; a non-positive width draws nothing.
  const int right = std::min({width, target.Width() - x, source.Width() - sx});
  const int bottom = std::min({height, target.Height() - y, source.Height() - sy});
  for (int row = top; row < bottom; ++row)
    for (int col = left; col < right; ++col)
      target.SetPixel(x + col, y + row,
                      Combine(target.Pixel(x + col, y + row), source.Pixel(sx + col, sy + row), op));
}

TransparentPair BuildMask(const VndBitmap& bitmap, VndColour transparent) {
  // Stored pixels never have the top byte, since SetPixel masks it off, so the key must not have
  // it either.
  transparent &= 0xFFFFFF;
  TransparentPair pair{VndBitmap(bitmap.Width(), bitmap.Height()), bitmap};
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      pair.mask.SetPixel(x, y, bitmap.Pixel(x, y) == transparent ? White : Black);
  // The image loses the transparent pixels: the inverted mask ANDed into it leaves them black.
  VndBitmap inverted(bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) inverted.SetPixel(x, y, ~pair.mask.Pixel(x, y));
  // ANDing leaves opaque pixels unchanged and turns transparent ones black.
  BitBlt(pair.image, 0, 0, bitmap.Width(), bitmap.Height(), inverted, 0, 0, RasterOp::SrcAnd);
  return pair;
}

void DrawBitmap(VndBitmap& target, const VndRect& rect, const VndBitmap& bitmap, unsigned flags,
                VndColour transparent) {
  if (bitmap.Empty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  TransparentPair pair;
  // The mask is built once per call and shared by every tile.
  if (flags & dfTransparent) pair = BuildMask(bitmap, transparent);
  const TransparentPair* masked = (flags & dfTransparent) ? &pair : nullptr;
  const VndRect whole{0, 0, target.Width(), target.Height()};
  // dfClip and dfTile clip to `rect`; otherwise only the target's bounds limit drawing, so a
  // natural-size bitmap may spill past `rect`.
  const VndRect clip = (flags & (dfClip | dfTile)) ? rect : whole;
  const int w = bitmap.Width(), h = bitmap.Height();
  if (flags & dfTile) {
    // Only the tiles that reach the visible part of the rectangle.
    const VndRect visible = Intersect(rect, whole);
    if (visible.Width() <= 0 || visible.Height() <= 0) return;
    // Tiles stay on the grid that starts at rect's corner. With rect.left -50 and w 16, the
    // visible left is 0, and 50 / 16 * 16 = 48 gives firstX -2.
    const int firstX = rect.left + (visible.left - rect.left) / w * w;
    const int firstY = rect.top + (visible.top - rect.top) / h * h;
    for (int y = firstY; y < visible.bottom; y += h)
      for (int x = firstX; x < visible.right; x += w) DrawOnce(target, {x, y, x + w, y + h}, bitmap, clip, masked);
    return;
  }
  VndRect dest{rect.left, rect.top, rect.left + w, rect.top + h};
  // dfStretch takes precedence over dfProportional; with neither, the bitmap keeps its own size at
  // rect's corner.
  if (flags & dfStretch)
    dest = rect;
  else if (flags & dfProportional)
    dest = FitRect({0, 0, w, h}, rect);
  DrawOnce(target, dest, bitmap, clip, masked);
}

}  // namespace plenvu::vendor

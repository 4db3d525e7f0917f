/*
 * Gives indexed access to pictures that list items keep as encoded BMP bytes. Each subclass's
 * PictureOf exposes an item's bytes, its transparent flag and an optional fixed see-through
 * colour, and PictureBytes hands out the same bytes for writing. Every query decodes the bytes
 * afresh, so no decoded picture is kept between calls. Canvas decodes one picture when made; when
 * destroyed it writes the picture back re-encoded and calls Changed. Draw recolours a decoded copy
 * for non-normal states before passing it to DrawBitmap with the key colour.
 */
#include <cmath>
#include <string>

#include "vendor_controls/graphics/vnd_bmp.h"
#include "vendor_controls/startup/vnd_container.h"

namespace plenvu::vendor {

namespace {

// Colours are packed 0xRRGGBB in the low 24 bits, and each helper extracts one channel as 0..255.
int Red(VndColour c) { return int(c >> 16 & 0xFF); }
int Green(VndColour c) { return int(c >> 8 & 0xFF); }
int Blue(VndColour c) { return int(c & 0xFF); }
// Each channel is rounded with nearbyint before packing, so 127.5 becomes 128 under the default
// rounding mode. The grey and the averages passed in here stay within 0..255.
VndColour Rgb(double r, double g, double b) {
  return VndColour(std::nearbyint(r)) << 16 | VndColour(std::nearbyint(g)) << 8 | VndColour(std::nearbyint(b));
}

// Disabled weights red, green and blue 30, 59 and 11 percent, so (200, 100, 0) gives (6000 + 5900)
// / 100 = 119 on all three channels. Selected then averages each channel with SelectionColour, so
// with both states the grey is what gets blended.
VndColour InState(VndColour c, unsigned state) {
  if (state & dsDisabled) {
    const double grey = (Red(c) * 30 + Green(c) * 59 + Blue(c) * 11) / 100.0;
    c = Rgb(grey, grey, grey);
  }
  if (state & dsSelected)
    c = Rgb((Red(c) + Red(SelectionColour)) / 2.0, (Green(c) + Green(SelectionColour)) / 2.0,
            (Blue(c) + Blue(SelectionColour)) / 2.0);
  return c;
}

}  // namespace

// Decoded returns an empty bitmap for an out-of-range index, so the members are set up before the
// check throws.
TVNDCustomImageList::Canvas::Canvas(TVNDCustomImageList& list, std::size_t index)
    : list_(list), index_(index), bitmap_(list.Decoded(index)) {
  if (index >= list.Count()) throw VendorError("List index out of bounds (" + std::to_string(index) + ")");
}

// An empty bitmap is stored as no bytes at all rather than as a BMP, which Decoded reads back as
// empty.
TVNDCustomImageList::Canvas::~Canvas() {
  list_.PictureBytes(list_.Item(index_)) = bitmap_.Empty() ? std::vector<std::uint8_t>() : EncodeBmp(bitmap_);
  list_.Changed();
}

TVNDCustomImageList::ItemPicture TVNDCustomImageList::PictureAt(std::size_t index) const {
  // An out-of-range index yields a default ItemPicture, whose null bytes pointer the callers treat
  // as no picture.
  return index < Count() ? PictureOf(Item(index)) : ItemPicture{};
}

VndBitmap TVNDCustomImageList::Decoded(std::size_t index) const {
  const ItemPicture picture = PictureAt(index);
  if (!picture.bytes || picture.bytes->empty()) return {};
  return DecodeBmp(*picture.bytes);
}

VndSize TVNDCustomImageList::Size(std::size_t index) const {
  const VndBitmap bitmap = Decoded(index);
  return {bitmap.Width(), bitmap.Height()};
}

bool TVNDCustomImageList::Empty(std::size_t index) const { return Decoded(index).Empty(); }

bool TVNDCustomImageList::Transparent(std::size_t index) const { return PictureAt(index).transparent; }

// The order is fixed: with no bytes there is no see-through colour; a fixed colour wins, cut to 24
// bits; otherwise the key is the pixel at x 0 in the last row of the decoded picture.
VndColour TVNDCustomImageList::KeyColour(const ItemPicture& picture, const VndBitmap& bitmap) {
  if (!picture.bytes) return NoTransparentColour;
  if (picture.fixedColour) return *picture.fixedColour & 0xFFFFFF;
  return bitmap.Empty() ? NoTransparentColour : bitmap.Pixel(0, bitmap.Height() - 1);
}

VndColour TVNDCustomImageList::TransparentColour(std::size_t index) const {
  const ItemPicture picture = PictureAt(index);
  // The picture is decoded only when no fixed colour is set, because KeyColour ignores the bitmap
  // in that case.
  return KeyColour(picture, picture.fixedColour ? VndBitmap() : Decoded(index));
}

std::uint32_t TVNDCustomImageList::Pixel(std::size_t index, int x, int y) const {
  const VndBitmap bitmap = Decoded(index);
  // Coordinates outside the decoded bitmap give InvalidPixel instead of a read past it.
  return bitmap.Contains(x, y) ? bitmap.Pixel(x, y) : InvalidPixel;
}

VndBitmap TVNDCustomImageList::Copy(std::size_t index) const { return Decoded(index); }

void TVNDCustomImageList::Draw(std::size_t index, VndBitmap& target, const VndRect& rect, unsigned placement,
                               unsigned state) const {
  // Decoded once: the see-through colour comes from the same picture.
  const ItemPicture stored = PictureAt(index);
  VndBitmap picture = Decoded(index);
  if (picture.Empty()) return;
  const bool transparent = stored.transparent;
  const VndColour key = KeyColour(stored, picture);
  // In the normal state the picture is drawn unchanged. In any other state each pixel is
  // recoloured, except pixels that already equal the key, which stay see-through.
  if (state != dsNormal)
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const VndColour c = picture.Pixel(x, y);
        if (transparent && c == key) continue;
        VndColour changed = InState(c, state);
        // A shown pixel that turned into the see-through colour would vanish: it moves one step off it.
        if (transparent && changed == key) changed ^= 1;
        // Flipping the lowest bit moves blue by one, so a pixel that became the key 0x808080 is
        // written as 0x808081.
        picture.SetPixel(x, y, changed);
      }
  // The item's flag decides transparency: dfTransparent is added to the placement for a
  // transparent item and removed otherwise, whatever the caller passed.
  DrawBitmap(target, rect, picture, transparent ? (placement | dfTransparent) : (placement & ~unsigned(dfTransparent)),
             key);
}

TVNDCustomImageList::ItemPicture TVNDBitmapList::PictureOf(const TVNDListItem& item) const {
  const auto& bitmap = static_cast<const TVNDBitmapListItem&>(item);
  return {&bitmap.Bitmap, bitmap.Transparent, bitmap.TransparentColour};
}

std::vector<std::uint8_t>& TVNDBitmapList::PictureBytes(TVNDListItem& item) const {
  return static_cast<TVNDBitmapListItem&>(item).Bitmap;
}

TVNDCustomImageList::ItemPicture TVNDImageList::PictureOf(const TVNDListItem& item) const {
  const auto& strip = static_cast<const TVNDImageListItem&>(item);
  // Image-list items have no fixed colour, so their key is the picture's own pixel, or none for an
  // empty picture.
  return {&strip.Strip, strip.Masked, std::nullopt};
}

std::vector<std::uint8_t>& TVNDImageList::PictureBytes(TVNDListItem& item) const {
  return static_cast<TVNDImageListItem&>(item).Strip;
}

}  // namespace plenvu::vendor

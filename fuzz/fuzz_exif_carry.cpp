// Carries a fuzzed EXIF block over: the input is the payload of the source photo's APP1 segment, placed in
// a small valid JPEG. Reading the source must never throw, carrying it into a new picture must give a JPEG
// or throw ImageFileError, and a JPEG it gives must carry a block that reads back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_thumbnail.h"
#include "engine/bitmap32.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A 16 x 16 picture with some detail, as the codec writes it (SOI, JFIF APP0, tables, scan, EOI).
const Bytes& Picture() {
  static const Bytes jpeg = [] {
    plenvu::Bitmap32 picture(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) picture.SetPixel(x, y, plenvu::MakeColor32(x * 16, y * 16, (x ^ y) * 16));
    return plenvu::EncodeJpeg(picture);
  }();
  return jpeg;
}

const Bytes& Thumbnail() {
  static const Bytes thumbnail = plenvu::MakeJpegThumbnail(Picture());
  return thumbnail;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t MaxPayload = 0xFFFF - 2;  // a segment's length counts its own two bytes
  if (size > MaxPayload) size = MaxPayload;
  const Bytes& picture = Picture();
  Bytes source{0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t((size + 2) >> 8), std::uint8_t(size + 2)};
  source.insert(source.end(), data, data + size);
  source.insert(source.end(), picture.begin() + 2, picture.end());

  const plenvu::SourceExif exif = plenvu::SourceExifOf(source);
  plenvu::ExifSettings settings;
  settings.artist = "Artysta";
  settings.copyright = "Prawa";
  settings.shortVersion = "1.0";
  Bytes carried;
  try {
    carried = plenvu::CarryExifInto(picture, Thumbnail(), exif, settings);
  } catch (const plenvu::ImageFileError&) {
    return 0;
  }
  // The compressed picture is copied, so the result still ends as a JPEG ends.
  if (carried.size() < 4 || carried[0] != 0xFF || carried[1] != 0xD8 || carried[carried.size() - 2] != 0xFF ||
      carried.back() != 0xD9)
    __builtin_trap();
  if (!plenvu::SourceExifOf(carried).Present()) __builtin_trap();
  return 0;
}

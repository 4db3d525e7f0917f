#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "editor/image_io/exif_orientation.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

using testing::EncodeRaw;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;

// The upright picture: 6 x 4 flat grey blocks of 8 pixels, each its own
// shade, so that JPEG stores every block exactly whichever way it is turned.
constexpr int kWidth = 48, kHeight = 32;
std::uint8_t Shade(int x, int y) { return std::uint8_t(16 + (x / 8) * 36 + (y / 8) * 9); }

// How a camera stores that picture for each orientation, from what EXIF
// says the stored picture's first row and first column are on the upright one.
std::uint8_t Stored(int orientation, int x, int y) {
  const int w = kWidth, h = kHeight;
  switch (orientation) {
    case 2:
      return Shade(w - 1 - x, y);  // first row the top, first column the right
    case 3:
      return Shade(w - 1 - x, h - 1 - y);  // the bottom, the right
    case 4:
      return Shade(x, h - 1 - y);  // the bottom, the left
    case 5:
      return Shade(y, x);  // first row the left side, first column the top
    case 6:
      return Shade(w - 1 - y, x);  // the right side, the top
    case 7:
      return Shade(w - 1 - y, h - 1 - x);  // the right side, the bottom
    case 8:
      return Shade(y, h - 1 - x);  // the left side, the bottom
    default:
      return Shade(x, y);
  }
}

// One fixture per orientation, made from the one picture: grey JPEG with the
// EXIF Orientation written by exiv2.
std::string MakeFixture(const TempDir& dir, int orientation) {
  const bool turned = orientation >= 5;
  const int w = turned ? kHeight : kWidth, h = turned ? kWidth : kHeight;
  std::vector<std::uint8_t> samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) samples.push_back(Stored(orientation, x, y));
  const std::string path = dir / ("orientation" + std::to_string(orientation) + ".jpg");
  WriteAll(path, EncodeRaw(w, h, 1, JCS_GRAYSCALE, samples));
  auto image = Exiv2::ImageFactory::open(path);
  Exiv2::ExifData data;
  data["Exif.Image.Orientation"] = std::uint16_t(orientation);
  image->setExifData(data);
  image->writeMetadata();
  return path;
}

TEST(ExifOrientation, AllEightLoadToTheSameUprightPixels) {
  TempDir dir;
  Bitmap32 upright(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) upright.SetPixel(x, y, MakeColor32(Shade(x, y), Shade(x, y), Shade(x, y)));
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string path = MakeFixture(dir, orientation);
    EXPECT_EQ(JpegExifOrientation(ReadAll(path)), orientation);
    const Bitmap32 loaded = LoadImageFile(path);
    ASSERT_EQ(loaded.Width(), kWidth) << orientation;
    ASSERT_EQ(loaded.Height(), kHeight) << orientation;
    EXPECT_EQ(loaded, upright) << orientation;
  }
}

// Most cameras store a portrait sideways with Orientation 6: it loads turned
// clockwise, as every viewer shows it.
TEST(ExifOrientation, ACameraPortraitLoadsUpright) {
  const std::vector<std::uint8_t> bytes = ReadAll(TestData("canon_hdr_NO.jpg"));
  EXPECT_EQ(JpegExifOrientation(bytes), 6);
  const Bitmap32 loaded = LoadImageFile(TestData("canon_hdr_NO.jpg"));
  EXPECT_EQ(loaded.Width(), 1536);
  EXPECT_EQ(loaded.Height(), 2048);
  // Turned clockwise: the stored picture's first row is the upright one's right-hand column.
  const Bitmap32 stored = DecodeJpeg(bytes);
  ASSERT_EQ(stored.Height(), 1536);
  Bitmap32 clockwise(1536, 2048);
  for (int y = 0; y < 2048; ++y)
    for (int x = 0; x < 1536; ++x) clockwise.SetPixel(x, y, stored.Pixel(y, 1535 - x));
  EXPECT_EQ(loaded, clockwise);
  // Without an orientation, or with one out of range, a photo loads as stored.
  EXPECT_EQ(JpegExifOrientation(ReadAll(TestData("DSCN0010.jpg"))), 1);
  EXPECT_EQ(JpegExifOrientation(EncodeJpeg(testing::Ramps(8, 8))), 1);
  for (int bad : {0, 9, 300}) EXPECT_EQ(UprightPicture(testing::Ramps(5, 3), bad), testing::Ramps(5, 3)) << bad;
}

}  // namespace
}  // namespace plenvu

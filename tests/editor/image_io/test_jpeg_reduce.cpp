/*
 * Checks that encoding a JPEG while also producing a reduced decoding of it gives exactly the
 * bytes of a plain encoding, and a reduced bitmap equal to decoding those bytes at that reduction.
 * A second test checks the save path against the same thing done afterwards: the saved file must
 * equal the plain encoding with EXIF carried in, and the thumbnail must match the one made from
 * the written bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/file_bytes.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_thumbnail.h"

namespace plenvu {
namespace {

// Noise and gradients, so the encoder writes more than its first buffer.
Bitmap32 Picture(int w, int h) {
  Bitmap32 b(w, h);
  unsigned state = 99;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Linear congruential step; the top bits give small noise added to the x and y ramps, and
      // masking with 255 keeps each channel in range.
      state = state * 1664525u + 1013904223u;
      b.SetPixel(x, y, MakeColor32((x * 7 + (state >> 28)) & 255, (y * 3 + (state >> 26)) & 255, (state >> 24) & 255));
    }
  return b;
}

TEST(EncodeJpegAndReduce, SameBytesAndTheReducedDecodingOfThem) {
  struct Case {
    int w, h, reduction;
  } cases[] = {{1, 1, 1}, {17, 9, 2}, {640, 480, 4}, {1200, 900, 8}, {900, 1600, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " / " << c.reduction);
    const Bitmap32 picture = Picture(c.w, c.h);
    const EncodedJpeg both = EncodeJpegAndReduce(picture, c.reduction);
    const std::vector<std::uint8_t> alone = EncodeJpeg(picture);
    ASSERT_EQ(both.bytes, alone);
    EXPECT_EQ(both.reduced, DecodeJpeg(alone, c.reduction));
  }
  // An empty bitmap must throw ImageFileError.
  EXPECT_THROW(EncodeJpegAndReduce(Bitmap32(), 8), ImageFileError);
}

// The thumbnail made while encoding and the one made afterwards from the
// written bytes: the saved files are the same byte for byte.
TEST(EncodeJpegAndReduce, SavedFileAsWithTheThumbnailMadeAfterwards) {
  const Bitmap32 picture = Picture(1500, 1000);
  const SourceExif source = ReadSourceExif(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg");
  ASSERT_TRUE(source.Present());
  const ExifSettings settings{true, "Artist", "Copyright", "1.0"};
  const std::string path = (std::filesystem::temp_directory_path() / "plenvu-test-reduce.jpg").string();
  SaveImageFile(path, picture, source, settings);
  // Encoding inside the save must not change a byte compared with encoding first and carrying the
  // EXIF in afterwards.
  EXPECT_EQ(ReadFileBytes(path), CarryExifInto(EncodeJpeg(picture), source, settings));
  std::filesystem::remove(path);

  const std::vector<std::uint8_t> jpeg = EncodeJpeg(picture);
  const int reduction = ThumbnailReduction(picture.Width(), picture.Height());
  EXPECT_EQ(reduction, 4);
  // The thumbnail from the reduced decoding must equal what MakeJpegThumbnail derives from the
  // finished bytes.
  EXPECT_EQ(JpegThumbnailOfReduced(DecodeJpeg(jpeg, reduction), picture.Width(), picture.Height()),
            MakeJpegThumbnail(jpeg));
}

}  // namespace
}  // namespace plenvu

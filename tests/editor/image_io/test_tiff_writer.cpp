/*
 * Tests EncodeTiff byte for byte on a 3 x 2 picture, by round trip through ReadTiff, and at the
 * size limits. U16 and U32 read little-endian numbers back from the written file, and ThreeByTwo
 * gives six distinct colours, one of them with zero alpha.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/tiff_reader.h"
#include "editor/image_io/tiff_writer.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

// Little-endian reads, matching the II byte order of the written file.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint32_t U16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }

Bitmap32 ThreeByTwo() {
  Bitmap32 b(3, 2);
  b.SetPixel(0, 0, MakeColor32(255, 0, 0));
  b.SetPixel(1, 0, MakeColor32(0, 255, 0));
  b.SetPixel(2, 0, MakeColor32(0, 0, 255));
  b.SetPixel(0, 1, MakeColor32(1, 2, 3));
  b.SetPixel(1, 1, MakeColor32(250, 251, 252));
  b.SetPixel(2, 1, MakeColor32(128, 64, 32, 0));  // alpha is not written
  return b;
}

TEST(TiffWriter, WritesTheFixedLayout) {
  const std::vector<std::uint8_t> file = EncodeTiff(ThreeByTwo());
  // 40 bytes of header and arrays, 3 x 2 x 3 = 18 sample bytes, and a 15-entry directory of 2 + 15
  // x 12 + 4 = 186 bytes.
  ASSERT_EQ(file.size(), 244u);  // 40 + 18 + 186
  // Bytes 8 to 23 hold two rationals of 877/10 (0x36D is 877), 24 to 29 the three bits-per-sample
  // values, and 30 to 39 the 10-byte software string with its terminating zero. The samples start
  // at 40, so the directory starts at 40 + 18 = 58.
  const std::vector<std::uint8_t> header{'I', 'I', 42, 0, 58, 0, 0, 0,  // directory at 58
                                         0x6D, 3, 0, 0, 10, 0, 0, 0,    // 877 / 10
                                         0x6D, 3, 0, 0, 10, 0, 0, 0,    //
                                         8, 0, 8, 0, 8, 0,              // bits per sample
                                         'P', 'l', 'e', 'n', 'v', 'u', 'P', 'r', 'o', 0,
                                         255, 0, 0, 0, 255, 0, 0, 0, 255,  // top row first
                                         1, 2, 3, 250, 251, 252, 128, 64, 32};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  EXPECT_EQ(U16(file, 58), 15u);

  // Offsets in these entries point into the header: resolutions at 8 and 16, bits per sample at 24
  // and the software string at 30. The one strip is at 40, with 18 bytes and 2 rows.
  const struct {
    std::uint32_t tag, type, count, value;
  } entries[] = {
      {254, 4, 1, 0},  {256, 3, 1, 3},    {257, 3, 1, 2},  {258, 3, 3, 24}, {259, 3, 1, 1},
      {262, 3, 1, 2},  {273, 4, 1, 40},   {277, 3, 1, 3},  {278, 4, 1, 2},  {279, 4, 1, 18},
      {282, 5, 1, 8},  {283, 5, 1, 16},   {284, 3, 1, 1},  {296, 3, 1, 2},  {305, 2, 10, 30},
  };
  for (std::size_t i = 0; i < std::size(entries); ++i) {
    // Entries start after the 2-byte count at 58.
    const std::size_t at = 60 + i * 12;
    EXPECT_EQ(U16(file, at), entries[i].tag) << i;
    EXPECT_EQ(U16(file, at + 2), entries[i].type) << entries[i].tag;
    EXPECT_EQ(U32(file, at + 4), entries[i].count) << entries[i].tag;
    EXPECT_EQ(U32(file, at + 8), entries[i].value) << entries[i].tag;
  }
  EXPECT_EQ(U32(file, 240), 0u);  // no next directory
}

TEST(TiffWriter, RoundTripsThroughTheReader) {
  // Includes single-pixel, single-row and single-column pictures.
  for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {37, 23}, {1, 300}, {300, 1}}) {
    const Bitmap32 picture = testing::Noise(w, h, unsigned(w * 1000 + h));
    const TiffReadResult back = ReadTiff(EncodeTiff(picture));
    ASSERT_TRUE(back.Complete()) << w << "x" << h;
    EXPECT_EQ(back.picture, picture) << w << "x" << h;
  }
}

TEST(TiffWriter, RefusesWhatTheFormatCannotHold) {
  const struct {
    const char* what;
    int width, height;
  } cases[] = {{"empty", 0, 0}, {"too wide", 65536, 1}, {"too high", 1, 65536}};
  // Width and height are written as SHORT, whose largest value is 65535, so 65536 in either
  // direction must throw, as must an empty picture.
  for (const auto& c : cases) EXPECT_THROW(EncodeTiff(Bitmap32(c.width, c.height)), ImageFileError) << c.what;
  // The largest width still writes: 40 bytes ahead, 3 bytes a pixel, and the same 186-byte
  // directory.
  EXPECT_EQ(EncodeTiff(Bitmap32(65535, 1)).size(), 40u + 3 * 65535 + 186);
}

}  // namespace
}  // namespace plenvu

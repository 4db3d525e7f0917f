/*
 * Tests the BMP encoder and decoder: the byte layout of an encoded 24-bit image, a round trip
 * through ImageMagick's convert in both directions, and refusal of damaged or unsupported files.
 * Sample builds a small picture whose pixels all differ, LE reads little-endian header fields, and
 * RgbOf flattens pixels into the red, green, blue bytes that convert prints as raw rgb.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/vendor_controls/temp_folder.h"
#include "vendor_controls/graphics/vnd_bmp.h"
#include "vendor_controls/vnd_error.h"

namespace plenvu::vendor {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;

// Reads n bytes from offset at as a little-endian number; callers keep at+n within the buffer.
std::uint32_t LE(const Bytes& b, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v |= std::uint32_t{b[at + i]} << (8 * i);
  return v;
}

VndBitmap Sample(int width, int height) {
  VndBitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, VndColour((x * 40) << 16 | (y * 60) << 8 | ((x + y) * 25)));
  return b;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Runs a command and returns what it printed.
Bytes Output(const std::string& command) {
  Bytes out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    for (int c; (c = std::fgetc(pipe)) != EOF;) out.push_back(std::uint8_t(c));
    ::pclose(pipe);
  }
  return out;
}

Bytes RgbOf(const VndBitmap& b) {
  Bytes rgb;
  // Bytes are taken from the high one down, the order convert's raw rgb output uses.
  for (VndColour c : b.Pixels()) rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
  return rgb;
}

TEST(Bmp, FileImageLayout) {
  const Bytes bmp = EncodeBmp(Sample(3, 2));
  // 3 pixels of 3 bytes make 9, padded to a multiple of 4 (12); two such rows after the 14-byte
  // and 40-byte headers give 78 bytes.
  ASSERT_EQ(bmp.size(), 14u + 40u + 2 * 12u);  // rows of 9 bytes padded to 12
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(LE(bmp, 2, 4), bmp.size());
  EXPECT_EQ(LE(bmp, 10, 4), 54u);   // pixels follow the two headers
  // Info header offsets: 14 its size, 18 width, 22 height, 26 planes, 28 bits per pixel, 30
  // compression, 0 meaning none.
  EXPECT_EQ(LE(bmp, 14, 4), 40u);
  EXPECT_EQ(LE(bmp, 18, 4), 3u);
  EXPECT_EQ(LE(bmp, 22, 4), 2u);    // bottom-up
  EXPECT_EQ(LE(bmp, 26, 2), 1u);
  EXPECT_EQ(LE(bmp, 28, 2), 24u);
  EXPECT_EQ(LE(bmp, 30, 4), 0u);
  // The first stored row is the picture's last, blue first.
  const VndColour c = Sample(3, 2).Pixel(0, 1);
  // Blue stored first and red last, read little-endian, give back the colour value itself.
  EXPECT_EQ(LE(bmp, 54, 3), c);
  EXPECT_EQ(BmpImageSize(bmp), bmp.size());
  EXPECT_EQ(DecodeBmp(bmp), Sample(3, 2));

  // The same image stored top-down: a negative height and the rows the other way round.
  Bytes topDown = bmp;
  // Writes -2 as the height and swaps the two 12-byte rows at 54 and 66, so decoding must flip its
  // row order on the sign.
  const std::uint32_t minusTwo = std::uint32_t(-2);
  for (int i = 0; i < 4; ++i) topDown[22 + i] = std::uint8_t(minusTwo >> (8 * i));
  std::swap_ranges(topDown.begin() + 54, topDown.begin() + 66, topDown.begin() + 66);
  EXPECT_EQ(DecodeBmp(topDown), Sample(3, 2));
}

TEST(Bmp, ImageMagickReadsWhatIsWrittenAndWritesWhatIsRead) {
  TempFolder dir;
  const VndBitmap picture = Sample(5, 3);
  WriteFile(dir / "ours.bmp", EncodeBmp(picture));
  // convert reads our file and prints raw 8-bit rgb, which must match the picture byte for byte.
  EXPECT_EQ(Output("convert " + dir / "ours.bmp" + " -depth 8 rgb:-"), RgbOf(picture));

  // ImageMagick's own files: 24 bits, a palette and one bit per pixel.
  const VndBitmap twoColours = [] {
    // White with every other pixel of the middle row black, so the one-bit file has exactly two
    // colours to store.
    VndBitmap b(9, 3, 0xFFFFFF);
    for (int x = 0; x < 9; x += 2) b.SetPixel(x, 1, 0x000000);
    return b;
  }();
  WriteFile(dir / "sample.bmp", EncodeBmp(picture));
  WriteFile(dir / "two.bmp", EncodeBmp(twoColours));
  const struct {
    const char* what;
    const char* from;
    const char* options;
    const VndBitmap* expected;
  } cases[] = {
      {"24 bits", "sample.bmp", "-type TrueColor BMP3:", &picture},
      {"palette", "sample.bmp", "-type Palette BMP3:", &picture},
      {"one bit", "two.bmp", "-type Bilevel BMP3:", &twoColours},
  };
  for (const auto& c : cases) {
    const std::string out = dir / "theirs.bmp";
    std::remove(out.c_str());
    // BMP3 asks for the version 3 format with its 40-byte header; the type option chooses direct
    // colour, a palette or one bit per pixel.
    ASSERT_EQ(std::system(("convert " + dir / c.from + " " + c.options + out).c_str()), 0) << c.what;
    const Bytes theirs = ReadFile(out);
    ASSERT_GT(theirs.size(), 54u) << c.what;
    EXPECT_EQ(DecodeBmp(theirs), *c.expected) << c.what << " at " << LE(theirs, 28, 2) << " bits";
  }
}

TEST(Bmp, DamagedImagesAreRefused) {
  const Bytes good = EncodeBmp(Sample(4, 4));
  // Copies the good image and overwrites bytes at an offset, so each case damages one field.
  const auto with = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    Bytes b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + at);
    return b;
  };
  // Among these, 0x7FFFFFFF is the huge width and 240 is a pixel offset past the 102 bytes of a
  // 4x4 image.
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not BM", with(0, {'B', 'A'})},
      {"cut short", Bytes(good.begin(), good.end() - 1)},
      {"file size below the headers", with(2, {10, 0, 0, 0})},
      {"header size past the file", with(14, {0xFF, 0xFF, 0, 0})},
      {"16 bits", with(28, {16, 0})},
      {"run-length compressed", with(30, {1, 0, 0, 0})},
      {"two planes", with(26, {2, 0})},
      {"no width", with(18, {0, 0, 0, 0})},
      {"negative width", with(18, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge", with(18, {0xFF, 0xFF, 0xFF, 0x7F})},
      {"pixels past the end", with(10, {0xF0, 0, 0, 0})},
      {"palette image without its table", with(28, {8, 0})},
      {"more colours than 8 bits hold", [&] {
         Bytes b = with(28, {8, 0});
         // Sets the colours-used field at 46 to 300 (0x12C), more than the 256 an 8-bit index can
         // reach.
         b[46] = 0x2C, b[47] = 0x01;
         return b;
       }()},
  };
  for (const auto& c : cases) EXPECT_THROW(DecodeBmp(c.bytes), VendorError) << c.what;

  // An index past a short colour table.
  Bytes palette = EncodeBmp(VndBitmap(2, 1));
  // A 2x1 24-bit file has a 6-byte row padded to 8, so 62 bytes; a 4-byte colour table at 54 and a
  // one-bit row padded to 4 at 58 fill the same length.
  palette[28] = 1;       // one bit per pixel
  palette[46] = 1;       // one colour in the table
  palette[10] = 54 + 4;  // pixels after it, one row of 4 bytes: the same 62 bytes in all
  // Bits are read from the high one first, so 0x40 gives the second pixel index 1, outside a
  // one-entry table.
  palette[58] = 0x40;    // second pixel: index 1
  EXPECT_THROW(DecodeBmp(palette), VendorError);
  palette[58] = 0x00;
  // The table entry is the first pixel's encoded bytes left at 54, so both pixels decode to the
  // bitmap's default colour.
  EXPECT_EQ(DecodeBmp(palette), VndBitmap(2, 1));
}

}  // namespace
}  // namespace plenvu::vendor

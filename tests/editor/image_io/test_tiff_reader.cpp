/*
 * Tests ReadTiff on files assembled with TiffBuilder, on the test photos, and through
 * LoadImageFile. The layout tests set exact samples and compare decoded Color32 values. The strip
 * tests cut a noise picture into strips, optionally difference and LZW-encode them, and expect the
 * same bitmap back. The malformed, truncated and damaged inputs are judged only by rowsPlaced and
 * Complete, so each must end in a result rather than a fault. The last test checks the message and
 * caption LoadImageFile throws.
 */
#include <gtest/gtest.h>

#include <functional>

#include "editor/image_io/image_files.h"
#include "editor/image_io/tiff_reader.h"
#include "editor/image_io/tiff_writer.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/editor/image_io/test_tiff_fixtures.h"

namespace plenvu {
namespace {

using testing::BigToLittleEndian;
using testing::Differenced;
using testing::LzwEncode;
using testing::ReadAll;
using testing::TestData;
using testing::TiffBuilder;

// Standard TIFF tag numbers used by the builders below.
constexpr std::uint16_t kWidth = 256, kLength = 257, kBits = 258, kCompression = 259, kPhotometric = 262,
                        kFillOrder = 266, kStripOffsets = 273, kSamples = 277, kRowsPerStrip = 278,
                        kStripByteCounts = 279, kPlanar = 284, kPredictor = 317, kColorMap = 320;

// A one-strip picture of `width` x `height` with the given samples.
TiffBuilder Picture(std::uint32_t width, std::uint32_t height, std::uint32_t bits, std::uint32_t samples,
                    std::uint32_t photometric, const std::vector<std::uint8_t>& strip) {
  // The picture is uncompressed, with one strip holding all rows, and BitsPerSample repeats bits
  // once per sample. Photometric 0 is WhiteIsZero, 1 BlackIsZero, 2 RGB and 3 palette.
  TiffBuilder t;
  t.Short(kWidth, width);
  t.Short(kLength, height);
  t.Entry(kBits, TiffBuilder::kShort, std::vector<std::uint32_t>(samples, bits));
  t.Short(kSamples, samples);
  t.Short(kPhotometric, photometric);
  t.Short(kCompression, 1);
  t.Long(kRowsPerStrip, height);
  t.Strips({strip});
  return t;
}

std::vector<std::uint32_t> ColourMap(std::size_t entries, std::vector<std::array<std::uint32_t, 3>> colours) {
  // TIFF stores the colour map as all reds, then all greens, then all blues, each with 2^bits
  // 16-bit entries; colours not given stay black. For 8 bits, colour 1's green lands at index 256
  // + 1.
  std::vector<std::uint32_t> map(3 * entries, 0);
  for (std::size_t k = 0; k < colours.size(); ++k)
    for (std::size_t c = 0; c < 3; ++c) map[c * entries + k] = colours[k][c];
  return map;
}

TEST(TiffReader, ReadsEveryPixelLayout) {
  auto palette = [](std::uint32_t bits, std::vector<std::array<std::uint32_t, 3>> colours,
                    std::vector<std::uint8_t> strip, std::uint32_t width) {
    // A one-row palette picture with a full-size map for the given depth.
    TiffBuilder t = Picture(width, 1, bits, 1, 3, strip);
    t.Entry(kColorMap, TiffBuilder::kShort, ColourMap(std::size_t(1) << bits, colours));
    return t.Build();
  };
  auto rgb = [](std::uint32_t samples, std::vector<std::uint8_t> strip) {
    return Picture(2, 1, 8, samples, 2, strip).Build();
  };
  // Worked values: 1-bit WhiteIsZero bytes 1000'0001 0100'0000 give black at pixels 0, 7 and 9. A
  // 4-bit sample of 1 scales by 17 to 0x11. An 8-bit WhiteIsZero 200 gives 255 - 200 = 55, which
  // is 0x37. Palette entries divide by 257, so 32896 is 128 and 257, 514, 771 are 1, 2, 3. A 4-bit
  // byte 0x10 holds index 1 first, then 0.
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<Color32> expected;  // the first row
  } cases[] = {
      {"1 bit, white is zero", Picture(10, 1, 1, 1, 0, {0b1000'0001, 0b0100'0000}).Build(),
       {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
        0xFF000000}},
      {"1 bit, black is zero", Picture(3, 1, 1, 1, 1, {0b0100'0000}).Build(), {0xFF000000, 0xFFFFFFFF, 0xFF000000}},
      {"4 bits, black is zero: 17 k", Picture(3, 1, 4, 1, 1, {0x0F, 0x10}).Build(),
       {0xFF000000, 0xFFFFFFFF, 0xFF111111}},
      {"4 bits, white is zero", Picture(2, 1, 4, 1, 0, {0x0F}).Build(), {0xFFFFFFFF, 0xFF000000}},
      {"8 bits, black is zero", Picture(2, 1, 8, 1, 1, {0, 200}).Build(), {0xFF000000, 0xFFC8C8C8}},
      {"8 bits, white is zero", Picture(2, 1, 8, 1, 0, {0, 200}).Build(), {0xFFFFFFFF, 0xFF373737}},
      {"8-bit palette: 65535 is 255, 0 is 0, 32896 is 128",
       palette(8, {{65535, 0, 32896}, {257, 514, 771}}, {0, 1, 0}, 3),
       {0xFFFF0080, 0xFF010203, 0xFFFF0080}},
      {"4-bit palette", palette(4, {{0, 0, 0}, {65535, 65535, 0}}, {0x10}, 2), {0xFFFFFF00, 0xFF000000}},
      {"1-bit palette", palette(1, {{0, 0, 65535}, {65535, 0, 0}}, {0b0100'0000}, 2), {0xFF0000FF, 0xFFFF0000}},
      {"24-bit RGB", rgb(3, {255, 0, 0, 1, 2, 3}), {0xFFFF0000, 0xFF010203}},
      {"32-bit RGBA: alpha dropped", rgb(4, {255, 0, 0, 0, 1, 2, 3, 128}), {0xFFFF0000, 0xFF010203}},
  };
  for (const auto& c : cases) {
    const TiffReadResult r = ReadTiff(c.file);
    // ASSERT ends the whole test at the first failing case, so the width check guards the pixel
    // loop.
    ASSERT_TRUE(r.Complete()) << c.what;
    ASSERT_EQ(r.picture.Width(), int(c.expected.size())) << c.what;
    for (std::size_t x = 0; x < c.expected.size(); ++x)
      EXPECT_EQ(r.picture.Pixel(int(x), 0), c.expected[x]) << c.what << ", pixel " << x;
  }
}

// A w x h RGB picture with its samples in one buffer, and the same as a bitmap.
struct Sampled {
  // RGB bytes row by row, top row first, as an uncompressed strip holds them.
  std::vector<std::uint8_t> samples;
  Bitmap32 picture;
};
Sampled SampledPicture(int width, int height, std::size_t samplesPerPixel) {
  // Noise with seed 77 gives the expected pixels. With four samples, the extra byte is the column
  // number, so it changes along each row and a reader that used it as colour would fail the
  // comparison.
  Sampled s{{}, testing::Noise(width, height, 77)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Color32 c = s.picture.Pixel(x, y);
      s.samples.insert(s.samples.end(), {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(BlueOf(c))});
      if (samplesPerPixel == 4) s.samples.push_back(std::uint8_t(x));
    }
  return s;
}

TEST(TiffReader, ReadsStripsCompressedOrNot) {
  constexpr int kW = 13, kH = 40;
  const struct {
    const char* what;
    std::uint32_t samples;
    std::uint32_t compression;
    bool predictor;
    std::uint32_t rowsPerStrip;
    TiffBuilder::Type stripType;
  } cases[] = {
      {"three strips of 16 rows, the last with 8", 3, 1, false, 16, TiffBuilder::kLong},
      {"strip arrays of SHORT type", 3, 1, false, 16, TiffBuilder::kShort},
      {"one strip per row", 3, 1, false, 1, TiffBuilder::kLong},
      {"LZW", 3, 5, false, 16, TiffBuilder::kLong},
      {"LZW with the predictor, 24 bits", 3, 5, true, 16, TiffBuilder::kLong},
      {"LZW with the predictor, 32 bits", 4, 5, true, 7, TiffBuilder::kLong},
      {"LZW, one strip", 4, 5, true, 40, TiffBuilder::kLong},
  };
  for (const auto& c : cases) {
    const Sampled s = SampledPicture(kW, kH, c.samples);
    // Bytes per row, for example 13 x 3 = 39 for RGB.
    const std::size_t rowBytes = kW * c.samples;
    std::vector<std::vector<std::uint8_t>> strips;
    // Strips hold rowsPerStrip rows, with the last one short: 40 rows at 16 give 16, 16 and 8, and
    // at 7 give five strips of 7 and one of 5.
    for (std::size_t row = 0; row < kH; row += c.rowsPerStrip) {
      const std::size_t rows = std::min<std::size_t>(c.rowsPerStrip, kH - row);
      std::vector<std::uint8_t> strip(s.samples.begin() + std::ptrdiff_t(row * rowBytes),
                                      s.samples.begin() + std::ptrdiff_t((row + rows) * rowBytes));
      // Differencing is done per strip and before compression, with each strip starting on a row
      // boundary.
      if (c.predictor) strip = Differenced(strip, rowBytes, c.samples);
      strips.push_back(c.compression == 5 ? LzwEncode(strip) : strip);
    }
    TiffBuilder t;
    t.Short(kWidth, kW);
    t.Short(kLength, kH);
    t.Entry(kBits, TiffBuilder::kShort, std::vector<std::uint32_t>(c.samples, 8));
    t.Short(kSamples, c.samples);
    t.Short(kPhotometric, 2);
    t.Short(kCompression, c.compression);
    // RowsPerStrip is written as a SHORT here, unlike Picture's LONG, so both field types are
    // read.
    t.Short(kRowsPerStrip, c.rowsPerStrip);
    if (c.predictor) t.Short(kPredictor, 2);
    t.Strips(strips, c.stripType);
    const TiffReadResult r = ReadTiff(t.Build());
    EXPECT_TRUE(r.Complete()) << c.what;
    EXPECT_EQ(r.picture, s.picture) << c.what;
  }
}

TEST(TiffReader, ReadsBitsInReverseFillOrder) {
  // FillOrder 2 puts the first pixel in the lowest bit of each byte. In 0000'0001 under
  // BlackIsZero, pixel 0 is the 1 (white) and pixel 1 a 0 (black).
  TiffBuilder t = Picture(8, 1, 1, 1, 1, {0b0000'0001});
  t.Short(kFillOrder, 2);
  const TiffReadResult r = ReadTiff(t.Build());
  ASSERT_TRUE(r.Complete());
  EXPECT_EQ(r.picture.Pixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(r.picture.Pixel(1, 0), 0xFF000000u);
}

// Every malformed file gives an incomplete result, never a crash nor a read
// outside the file (the sanitizer build checks the latter).
TEST(TiffReader, RefusesMalformedFiles) {
  // A valid 2 x 2 RGB picture with 12 sample bytes, which the cases below patch or rebuild with
  // one change.
  const std::vector<std::uint8_t> good = Picture(2, 2, 8, 3, 2, std::vector<std::uint8_t>(12, 9)).Build();
  // with rebuilds the picture and applies change before Build; since Entry replaces by tag, a
  // change overrides that tag's value.
  auto with = [&](std::function<void(TiffBuilder&)> change) {
    TiffBuilder t = Picture(2, 2, 8, 3, 2, std::vector<std::uint8_t>(12, 9));
    change(t);
    return t.Build();
  };
  // patched overwrites bytes at a fixed offset of the good file, for header and directory damage
  // that Build would not produce.
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> f = good;
    std::copy(bytes.begin(), bytes.end(), f.begin() + std::ptrdiff_t(at));
    return f;
  };
  // The directory offset comes from header bytes 4 and 5; for a file this small the upper two
  // bytes are zero.
  const std::uint32_t ifd = good[4] | good[5] << 8;
  const struct {
    const char* what;
    std::vector<std::uint8_t> file;
    int rowsPlaced;
  } cases[] = {
      {"empty", {}, 0},
      {"header only", {'I', 'I', 42, 0}, 0},
      {"big-endian", patched(0, {'M', 'M'}), 0},
      {"not a TIFF", patched(2, {43}), 0},
      {"directory beyond the end", patched(4, {0xFF, 0xFF, 0xFF, 0x7F}), 0},
      {"directory one byte before the end", patched(4, {std::uint8_t(good.size() - 1), 0, 0, 0}), 0},
      {"entry count running past the end", patched(ifd, {0xFF, 0xFF}), 0},
      {"strip beyond the end", with([](TiffBuilder& t) { t.Long(kStripOffsets, 0x7FFFFFF0); }), 0},
      {"strip count beyond the end: rows missing",
       with([](TiffBuilder& t) { t.Long(kStripByteCounts, 0xFFFFFFF0); }), 2},
      {"strips shorter than the picture", with([](TiffBuilder& t) { t.Long(kStripByteCounts, 8); }), 0},
      {"strip array beyond the end",
       with([](TiffBuilder& t) { t.Entry(kStripOffsets, TiffBuilder::kLong, {8, 8}); }), 2},
      {"no strips", with([](TiffBuilder& t) { t.Entry(kStripOffsets, TiffBuilder::kLong, {}); }), 0},
      {"huge claimed size", with([](TiffBuilder& t) { t.Long(kWidth, 0xFFFFFFFF), t.Long(kLength, 0xFFFFFFFF); }), 0},
      {"65535 x 65535 from a few bytes", with([](TiffBuilder& t) { t.Short(kWidth, 65535), t.Short(kLength, 65535); }), 0},
      {"zero width", with([](TiffBuilder& t) { t.Short(kWidth, 0); }), 0},
      {"JPEG compression", with([](TiffBuilder& t) { t.Short(kCompression, 7); }), 0},
      {"16 bits a sample", with([](TiffBuilder& t) { t.Entry(kBits, TiffBuilder::kShort, {16, 16, 16}); }), 0},
      {"planar samples", with([](TiffBuilder& t) { t.Short(kPlanar, 2); }), 0},
      {"YCbCr", with([](TiffBuilder& t) { t.Short(kPhotometric, 6); }), 0},
      {"palette without a colour map", Picture(2, 1, 8, 1, 3, {0, 1}).Build(), 0},
      {"short colour map",
       [] {
         // 3 x 255 values, short of the 3 x 256 an 8-bit map holds.
         TiffBuilder t = Picture(2, 1, 8, 1, 3, {0, 1});
         t.Entry(kColorMap, TiffBuilder::kShort, std::vector<std::uint32_t>(3 * 255, 0));
         return t.Build();
       }(),
       0},
      {"LZW strip with an invalid code", with([](TiffBuilder& t) {
         // Strips appends new strip data, so the old uncompressed strip stays in the file but no
         // entry points at it.
         t.Short(kCompression, 5);
         t.Strips({{0x80, 0x00, 0x00, 0xFF, 0xFF}});
       }),
       0},
      {"rows per strip 0 means one strip", with([](TiffBuilder& t) { t.Long(kRowsPerStrip, 0); }), 2},
  };
  for (const auto& c : cases) {
    const TiffReadResult r = ReadTiff(c.file);
    EXPECT_EQ(r.rowsPlaced, c.rowsPlaced) << c.what;
    // Complete must hold exactly when both rows were placed in a non-empty 2-row picture: cases
    // with rowsPlaced 2 must come out complete and all others must not.
    EXPECT_EQ(r.Complete(), c.rowsPlaced == 2 && !r.picture.Empty() && r.picture.Height() == 2) << c.what;
  }
}

TEST(TiffReader, SurvivesEveryTruncationAndDamageOfARealFile) {
  const std::vector<std::uint8_t> photo = ReadAll(TestData("Picoawards.tiff"));
  // Every 97th length, from the empty file up, cuts off the end, and none may read as complete.
  for (std::size_t size = 0; size < photo.size(); size += 97) {
    const TiffReadResult r = ReadTiff(std::span(photo).first(size));
    EXPECT_FALSE(r.Complete()) << size;
  }
  unsigned seed = 7;
  // 400 rounds of 4 random byte changes from a linear congruential step; the only requirement is
  // that rowsPlaced stays within the picture's height.
  for (int round = 0; round < 400; ++round) {
    std::vector<std::uint8_t> damaged = photo;
    for (int k = 0; k < 4; ++k) {
      seed = seed * 1103515245u + 12345u;
      // The directory and its arrays are at the end of this file: damage there half the time.
      const std::size_t at = round % 2 ? photo.size() - 1 - (seed >> 8) % 800 : (seed >> 8) % photo.size();
      damaged[at] = std::uint8_t(seed >> 3);
    }
    const TiffReadResult r = ReadTiff(damaged);
    EXPECT_LE(r.rowsPlaced, r.picture.Height());
  }
}

TEST(TiffReader, ReadsTheTestPhotos) {
  const TiffReadResult pico = ReadTiff(ReadAll(TestData("Picoawards.tiff")));
  ASSERT_TRUE(pico.Complete());
  EXPECT_EQ(pico.picture.Width(), 436);
  EXPECT_EQ(pico.picture.Height(), 547);
  EXPECT_EQ(pico.picture.Pixel(0, 0), 0xFFFFFFFFu);  // white paper

  // The RGBA photos are big-endian: refused, but their LZW strips with the
  // predictor read completely once the numbers are turned around.
  for (const auto& [name, width, height] :
       {std::tuple{"Tless0.tiff", 643, 448}, std::tuple{"BSG1.tiff", 635, 348}}) {
    const std::vector<std::uint8_t> big = ReadAll(TestData(name));
    EXPECT_FALSE(ReadTiff(big).Complete()) << name;
    const TiffReadResult little = ReadTiff(BigToLittleEndian(big));
    ASSERT_TRUE(little.Complete()) << name;
    EXPECT_EQ(little.picture.Width(), width);
    EXPECT_EQ(little.picture.Height(), height);
  }
}

TEST(TiffReader, LoadingShowsTheReadersOwnMessages) {
  const struct {
    std::string path;
    const char* message;
    const char* caption;
  } cases[] = {
      {TestData("Tless0.tiff"), "Picture reading failed!", "Error"},
      {TestData("BSG1.tiff"), "Picture reading failed!", "Error"},
      {TestData("DSCN0010.jpg"), "Picture reading failed!", "Error"},
  };
  // Each source, including the JPEG, is copied to the same .tif path in a temporary directory
  // before loading.
  testing::TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir / "photo.tif";
    testing::WriteAll(path, ReadAll(c.path));
    // Loading must throw ImageFileError with the given message and caption; returning normally
    // counts as a failure.
    try {
      LoadImageFile(path);
      ADD_FAILURE() << c.path;
    } catch (const ImageFileError& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_EQ(e.caption(), c.caption);
    }
  }
  // A good TIFF still loads through the same call.
  EXPECT_EQ(LoadImageFile(TestData("Picoawards.tiff")).Width(), 436);
}

}  // namespace
}  // namespace plenvu

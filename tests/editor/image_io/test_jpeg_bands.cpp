#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_bands.h"
#include "editor/image_io/jpeg_codec.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

using testing::ReadAll;
using testing::TempDir;
using testing::TestData;

using Bytes = std::vector<std::uint8_t>;

// Gradients under noise with hard edges: colour that changes from pixel to
// pixel, so that a row decoded from the wrong coefficients, or upsampled from
// the wrong neighbours, differs.
Bitmap32 Scene(int w, int h) {
  Bitmap32 b(w, h);
  unsigned state = 7;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      const unsigned edge = (x / 13 + y / 11) % 2 ? 60 : 0;
      b.SetPixel(x, y, MakeColor32((x * 3 + (state >> 27) + edge) & 255, (y * 2 + (state >> 28)) & 255,
                                   (x + y + (state >> 26) + edge) & 255));
    }
  return b;
}

struct Layout {
  const char* what;
  int components;
  int h, v;  // the first component's sampling; the others' are 1x1
};

constexpr Layout kLayouts[] = {
    {"4:2:0", 3, 2, 2}, {"4:2:2", 3, 2, 1}, {"4:4:0", 3, 1, 2},
    {"4:4:4", 3, 1, 1}, {"4:1:1", 3, 4, 1}, {"grey", 1, 1, 1},
};

// A baseline file in the given layout, written by libjpeg itself; a restart
// marker after every `restartRows` MCU rows when that is not 0.
Bytes Encode(const Bitmap32& picture, const Layout& layout, int restartRows, int quality = 90) {
  const int w = picture.Width(), h = picture.Height();
  std::vector<std::uint8_t> samples;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Color32 c = picture.Pixel(x, y);
      if (layout.components == 1)
        samples.push_back(std::uint8_t(GreenOf(c)));
      else
        samples.insert(samples.end(), {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)), std::uint8_t(BlueOf(c))});
    }
  return testing::EncodeRawWith(w, h, layout.components, layout.components == 1 ? JCS_GRAYSCALE : JCS_RGB, samples,
                                [&](jpeg_compress_struct& cinfo) {
                                  jpeg_set_quality(&cinfo, quality, TRUE);
                                  cinfo.comp_info[0].h_samp_factor = layout.h;
                                  cinfo.comp_info[0].v_samp_factor = layout.v;
                                  cinfo.restart_in_rows = restartRows;
                                });
}

// The decoding on one thread, as the program always did it.
Bitmap32 OneThread(const Bytes& bytes, int scale = 1) { return DecodeJpegInBands(bytes, scale, 1); }

// The decoding in `bands` bands, which must have been taken and succeeded.
void ExpectBandsAsOneThread(const Bytes& bytes, int scale, int bands, const std::string& what) {
  Bitmap32 picture;
  int kept = 0;
  const std::stop_token none;
  ASSERT_EQ(DecodeBands(bytes, scale, bands, &none, nullptr, &picture, &kept), BandDecoding::kDone) << what;
  const Bitmap32 expected = OneThread(bytes, scale);
  ASSERT_EQ(picture.Width(), expected.Width()) << what;
  ASSERT_EQ(picture.Height(), expected.Height()) << what;
  for (int y = 0; y < expected.Height(); ++y)
    ASSERT_TRUE(std::equal(expected.Scanline(y), expected.Scanline(y) + expected.Width(), picture.Scanline(y)))
        << what << ": row " << y << " of " << expected.Height();
}

// Every layout, sizes that are and are not whole MCUs, with and without
// restart markers, scaled and not, in few and in many bands: jpeg_skip_scanlines
// must leave each band's decoder where the decoding on one thread is.
TEST(JpegBands, EveryLayoutGivesTheRowsOfTheDecodingOnOneThread) {
  const struct {
    int w, h;
  } sizes[] = {{301, 203}, {256, 128}, {37, 517}};
  for (const Layout& layout : kLayouts)
    for (const auto& size : sizes)
      for (int restartRows : {0, 1, 3}) {
        const Bytes bytes = Encode(Scene(size.w, size.h), layout, restartRows);
        for (int scale : {1, 2, 4, 8})
          for (int bands : {2, 3, 7, 1000}) {
            const std::string what = std::string(layout.what) + " " + std::to_string(size.w) + "x" +
                                     std::to_string(size.h) + " restart " + std::to_string(restartRows) + " 1/" +
                                     std::to_string(scale) + " in " + std::to_string(bands) + " bands";
            ExpectBandsAsOneThread(bytes, scale, bands, what);
          }
      }
}

// Any sampling of the first component over whole chroma, and of a grey
// picture's one component: libjpeg upsamples some with the rows above and
// below (which jpeg_skip_scanlines must leave the band's decoder), the
// others without.
TEST(JpegBands, EveryFirstComponentSamplingGivesTheRowsOfTheDecodingOnOneThread) {
  for (int components : {1, 3})
    for (int h = 1; h <= 4; ++h)
      for (int v = 1; v <= 4; ++v) {
        if (components == 3 && h * v + 2 > 10) continue;  // more blocks to an MCU than JPEG allows
        const Layout layout{"", components, h, v};
        const Bytes bytes = Encode(Scene(301, 203), layout, h % 2);
        for (int scale : {1, 2, 8})
          for (int bands : {3, 7})
            ExpectBandsAsOneThread(bytes, scale, bands,
                                   std::to_string(components) + " components, " + std::to_string(h) + "x" +
                                       std::to_string(v) + " 1/" + std::to_string(scale) + " in " +
                                       std::to_string(bands));
      }
}

// Files as cameras and other programs write them: ImageMagick's and cjpeg's
// layouts, optimised Huffman tables, restart markers added by jpegtran.
TEST(JpegBands, FilesOfOtherEncodersGiveTheRowsOfTheDecodingOnOneThread) {
  TempDir dir;
  const std::string photo = dir / "photo.ppm";
  ASSERT_EQ(std::system(("convert " + TestData("jolla.jpg") + " -resize '901x677!' " + photo).c_str()), 0);
  const std::string to = " " + dir / "out.jpg";
  const struct {
    const char* what;
    std::string command;
  } cases[] = {
      {"convert 4:2:0", "convert " + photo + " -sampling-factor 2x2,1x1,1x1 -quality 92" + to},
      {"convert 4:2:2", "convert " + photo + " -sampling-factor 2x1,1x1,1x1 -quality 85" + to},
      {"convert 4:4:0", "convert " + photo + " -sampling-factor 1x2,1x1,1x1 -quality 95" + to},
      {"convert 4:4:4", "convert " + photo + " -sampling-factor 1x1,1x1,1x1 -quality 75" + to},
      {"convert grey", "convert " + photo + " -colorspace Gray -quality 90" + to},
      {"cjpeg 4:1:1", "cjpeg -sample 4x1 -quality 90 -outfile" + to + " " + photo},
      {"cjpeg optimised 4:2:0", "cjpeg -sample 2x2 -optimize -outfile" + to + " " + photo},
      {"cjpeg restart every 2 rows", "cjpeg -sample 2x2 -restart 2 -outfile" + to + " " + photo},
      {"cjpeg grey restart 5 blocks", "cjpeg -grayscale -restart 5B -outfile" + to + " " + photo},
      {"jpegtran restart every row",
       "convert " + photo + " -sampling-factor 2x2,1x1,1x1 " + dir / "plain.jpg" + " && jpegtran -restart 1 -outfile" +
           to + " " + dir / "plain.jpg"},
  };
  for (const auto& c : cases) {
    std::remove((dir / "out.jpg").c_str());
    ASSERT_EQ(std::system(c.command.c_str()), 0) << c.what;
    const Bytes bytes = ReadAll(dir / "out.jpg");
    for (int scale : {1, 2, 4, 8})
      for (int bands : {2, 5, 8})
        ExpectBandsAsOneThread(bytes, scale, bands,
                               std::string(c.what) + " 1/" + std::to_string(scale) + " in " + std::to_string(bands));
  }
}

// What the bands do not take goes to the decoding on one thread untouched:
// the picture is not even made.
TEST(JpegBands, OtherKindsOfFileAreLeftToOneThread) {
  TempDir dir;
  const std::string plain = dir / "plain.jpg";
  const Bytes baseline = Encode(Scene(200, 150), kLayouts[0], 0);
  testing::WriteAll(plain, baseline);
  const std::string ppm = dir / "plain.ppm";
  ASSERT_EQ(std::system(("convert " + plain + " " + ppm).c_str()), 0);
  // `command` OUT IN; cjpeg reads the picture as PPM.
  auto made = [&](const std::string& command) {
    const std::string out = dir / "out.jpg";
    std::remove(out.c_str());
    const std::string line = command + " " + out + " " + (command.starts_with("cjpeg") ? ppm : plain);
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return ReadAll(out);
  };
  std::vector<std::uint8_t> cmyk;
  for (int i = 0; i < 64 * 64; ++i) cmyk.insert(cmyk.end(), {std::uint8_t(i), 40, std::uint8_t(i / 64), 200});
  // Each component in a scan of its own: sequential, but read whole at the start.
  testing::WriteAll(dir / "scans.txt", Bytes{'0', ';', ' ', '1', ';', ' ', '2', ';', '\n'});
  std::size_t scan = 0;
  while (!(baseline[scan] == 0xFF && baseline[scan + 1] == 0xDA)) ++scan;
  const struct {
    const char* what;
    Bytes bytes;
    int scale;
  } cases[] = {
      {"progressive", made("jpegtran -progressive -outfile"), 1},
      {"arithmetic", made("jpegtran -arithmetic -outfile"), 1},
      {"a scan for each component", made("jpegtran -scans " + dir / "scans.txt" + " -outfile"), 1},
      {"cmyk", testing::EncodeRaw(64, 64, 4, JCS_CMYK, cmyk), 1},
      {"chroma sampled apart", made("cjpeg -sample 2x2,1x2,1x2 -outfile"), 1},
      {"rgb", made("cjpeg -rgb -outfile"), 1},
      {"cut before its scan", Bytes(baseline.begin(), baseline.begin() + std::ptrdiff_t(scan)), 1},
  };
  for (const auto& c : cases) {
    Bitmap32 picture;
    int kept = 0;
    const std::stop_token none;
    EXPECT_EQ(DecodeBands(c.bytes, c.scale, 4, &none, nullptr, &picture, &kept), BandDecoding::kNotTaken) << c.what;
    EXPECT_EQ(kept, -1) << c.what;
    EXPECT_EQ(picture.Width(), 0) << c.what;
  }
  // Too small for bands unless they are asked for.
  Bitmap32 picture;
  int kept = 0;
  const std::stop_token none;
  EXPECT_EQ(DecodeBands(baseline, 1, 0, &none, nullptr, &picture, &kept), BandDecoding::kNotTaken);
  EXPECT_EQ(DecodeBands(baseline, 1, 1, &none, nullptr, &picture, &kept), BandDecoding::kNotTaken);
}

// Large enough for bands of their own accord, on any machine of more than one thread.
TEST(JpegBands, APhotoOfSomeMegapixelsIsDecodedInBands) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one hardware thread";
  const Bytes bytes = Encode(Scene(1800, 1200), kLayouts[0], 0, 80);
  ExpectBandsAsOneThread(bytes, 1, 0, "1800x1200");
  EXPECT_EQ(DecodeJpeg(bytes), OneThread(bytes));
}

// What a damaged file gives through the bands: the same failure, or the same
// picture, as the decoding on one thread.
void ExpectSameOutcome(const Bytes& bytes, int bands, const std::string& what) {
  auto outcome = [&](int n) {
    try {
      return std::pair(DecodeJpegInBands(bytes, 1, n), std::string());
    } catch (const ImageFileError& e) {
      return std::pair(Bitmap32(), std::string(e.what()));
    }
  };
  const auto [onePicture, oneFailure] = outcome(1);
  const auto [bandPicture, bandFailure] = outcome(bands);
  EXPECT_EQ(bandFailure, oneFailure) << what;
  EXPECT_TRUE(bandPicture == onePicture) << what;
}

TEST(JpegBands, DamagedFilesFailOrLoadAsOnOneThread) {
  for (const Layout& layout : {kLayouts[0], kLayouts[5]})
    for (int restartRows : {0, 2}) {
      const Bytes whole = Encode(Scene(320, 240), layout, restartRows);
      std::size_t scan = 0;
      while (!(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
      const std::size_t data = whole.size() - scan;
      const std::string name = std::string(layout.what) + " restart " + std::to_string(restartRows);
      for (std::size_t tenth = 1; tenth <= 10; ++tenth) {
        const std::size_t size = scan + data * tenth / 10 - (tenth == 10 ? 1 : 0);
        ExpectSameOutcome(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(size)), 4,
                          name + " cut at " + std::to_string(size));
      }
      // What only the end of the file shows: a second scan where a baseline
      // file has its end.
      Bytes twice = whole;
      twice.insert(twice.end() - 2, whole.begin() + std::ptrdiff_t(scan), whole.end() - 2);
      EXPECT_THROW(OneThread(twice), ImageFileError) << name;
      ExpectSameOutcome(twice, 4, name + " scanned twice");
      for (std::size_t at = scan + 20; at < whole.size() - 2; at += data / 23) {
        for (std::uint8_t flip : {0x01, 0x10, 0xFF}) {
          Bytes damaged = whole;
          damaged[at] ^= flip;
          ExpectSameOutcome(damaged, 4, name + " byte " + std::to_string(at) + " ^ " + std::to_string(flip));
        }
      }
    }
}

// Bytes that no decoder needs before a restart marker: the decoding on one
// thread passes them with a warning, a band that meets them gives up, and
// the decoding on one thread takes over from the rows the bands finished.
Bytes WithBytesBeforeARestart(const Bytes& whole) {
  std::vector<std::size_t> restarts;
  for (std::size_t i = 0; i + 1 < whole.size(); ++i)
    if (whole[i] == 0xFF && whole[i + 1] >= 0xD0 && whole[i + 1] <= 0xD7) restarts.push_back(i);
  EXPECT_GT(restarts.size(), 20u);
  Bytes damaged = whole;
  damaged.insert(damaged.begin() + std::ptrdiff_t(restarts[restarts.size() * 3 / 4]), 40, 0x55);
  return damaged;
}

TEST(JpegBands, AWarningInABandLeavesTheFileToOneThread) {
  const Bytes whole = Encode(Scene(320, 480), kLayouts[0], 1);
  const Bytes damaged = WithBytesBeforeARestart(whole);
  ASSERT_EQ(OneThread(damaged), OneThread(whole));

  DecodedRows rows;
  Bitmap32 picture;
  int kept = 0;
  const std::stop_token none;
  EXPECT_EQ(DecodeBands(damaged, 1, 4, &none, &rows, &picture, &kept), BandDecoding::kNotTaken);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, 480);
  EXPECT_EQ(rows.count.load(), kept);
  EXPECT_EQ(DecodeJpegInBands(damaged, 1, 4), OneThread(whole));
}

// Every count told to a follower of a decoding in `bands` bands, and whether
// the rows below each were, when told, the rows of `expected`.
struct Followed {
  std::vector<int> counts;
  bool rowsAsExpected = true;
};

Followed Follow(const Bytes& bytes, int bands, const Bitmap32& expected, DecodedRows& rows, std::string* failure) {
  Followed seen;
  std::jthread follower([&] {
    int count = rows.count.load(std::memory_order_acquire);
    while (count == DecodedRows::kNotYet) count = rows.WaitPast(count);
    int checked = 0;
    while (count >= 0) {
      seen.counts.push_back(count);
      for (; checked < count; ++checked)
        if (!std::equal(expected.Scanline(checked), expected.Scanline(checked) + expected.Width(),
                        rows.bits + std::size_t(checked) * std::size_t(rows.width)))
          seen.rowsAsExpected = false;
      if (count == rows.height) return;
      count = rows.WaitPast(count);
    }
    seen.counts.push_back(count);
  });
  try {
    DecodeJpegInBands(bytes, 1, bands, {}, &rows);
  } catch (const ImageFileError& e) {
    *failure = e.what();
  }
  follower.join();
  return seen;
}

// The follower is told only of rows already written, from the top down, and
// of the end once the picture is whole, or of no more rows when it failed;
// the decoding on one thread that takes over from the bands goes on from the
// rows they told of.
TEST(JpegBands, TheFollowerIsToldOfWrittenRowsInOrder) {
  const Bytes whole = Encode(Scene(300, 1000), kLayouts[0], 1);
  const Bitmap32 expected = OneThread(whole);
  Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 9 / 10));
  const struct {
    const char* what;
    Bytes bytes;
    std::string failure;
  } cases[] = {
      {"whole", whole, ""},
      {"cut short", cut, "Premature end of JPEG file"},
      {"finished on one thread", WithBytesBeforeARestart(whole), ""},
  };
  for (const auto& c : cases) {
    DecodedRows rows;
    std::string failure;
    const Followed seen = Follow(c.bytes, 6, expected, rows, &failure);
    EXPECT_EQ(failure, c.failure) << c.what;
    EXPECT_TRUE(seen.rowsAsExpected) << c.what;
    ASSERT_FALSE(seen.counts.empty()) << c.what;
    EXPECT_TRUE(std::is_sorted(seen.counts.begin(), seen.counts.end() - 1)) << c.what;
    EXPECT_EQ(seen.counts.back(), c.failure.empty() ? 1000 : DecodedRows::kNone) << c.what;
    if (!c.failure.empty()) {
      EXPECT_EQ(rows.kept.Height(), 1000) << c.what;
    }
  }
}

// The follower is told that no rows come and keeps the picture it may be reading.
TEST(JpegBands, AStopRequestedEndsTheDecoding) {
  const Bytes bytes = Encode(Scene(300, 400), kLayouts[0], 0);
  std::stop_source stop;
  stop.request_stop();
  DecodedRows rows;
  try {
    DecodeJpegInBands(bytes, 1, 4, stop.get_token(), &rows);
    ADD_FAILURE() << "decoded";
  } catch (const ImageFileError& e) {
    EXPECT_STREQ(e.what(), "przerwano");
  }
  EXPECT_EQ(rows.count.load(), DecodedRows::kNone);
  EXPECT_EQ(rows.kept.Height(), 400);
}

// Memory short for the picture: the failure of the decoding on one thread;
// memory given back meanwhile: the picture.
TEST(JpegBands, MemoryShortEndsAsOnOneThread) {
  const Bytes bytes = Encode(Scene(800, 600), kLayouts[0], 0);
  const std::size_t pictureSize = 800u * 600u * sizeof(Color32);
  {
    test::AllocationProbe probe(pictureSize, 0);
    EXPECT_THROW(DecodeJpegInBands(bytes, 1, 4), std::bad_alloc);
    EXPECT_THROW(OneThread(bytes), std::bad_alloc);
  }
  Bitmap32 picture;
  {
    test::AllocationProbe probe(pictureSize, 0, 1);
    picture = DecodeJpegInBands(bytes, 1, 4);
    EXPECT_EQ(probe.Failed(), 1);
  }
  EXPECT_EQ(picture, OneThread(bytes));
}

}  // namespace
}  // namespace plenvu

// A large JPEG encoded in groups of rows on several threads: the joined
// groups are the file libjpeg itself writes for the whole picture with a
// restart marker after every MCU row. djpeg and jpegtran come with
// libjpeg-turbo-progs, which tools/common.sh installs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jerror.h>
#include <jpeglib.h>

#include <bit>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_file_error.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_encode_bands.h"
#include "editor/image_io/jpeg_markers.h"
#include "support/command_output.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

using testing::CommandOutput;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;

// Noise over ramps: every MCU row codes to a different length, so a group
// out of place or a marker off by one shows in the bytes.
Bitmap32 Picture(int width, int height) {
  Bitmap32 b = testing::Ramps(width, height);
  unsigned seed = unsigned(width * 31 + height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const Color32 c = b.Pixel(x, y);
      const unsigned n = (seed >> 27) & 15;
      b.SetPixel(x, y, MakeColor32(std::min(255u, RedOf(c) + n), GreenOf(c) ^ n, std::min(255u, BlueOf(c) + 2 * n)));
    }
  return b;
}

// libjpeg's own encoding of the whole picture with the save's settings,
// written here apart from the program's code: a restart after every
// `restartRows` MCU rows (0: none).
std::vector<std::uint8_t> Libjpeg(const Bitmap32& picture, int quality, bool jfifHeader, int restartRows) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture.Bits());
  const std::vector<std::uint8_t> samples(bytes, bytes + std::size_t(picture.Width()) * picture.Height() * 4);
  const J_COLOR_SPACE space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  return testing::EncodeRawWith(picture.Width(), picture.Height(), 4, space, samples, [&](jpeg_compress_struct& cinfo) {
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.restart_in_rows = restartRows;
    cinfo.write_JFIF_header = jfifHeader;
  });
}

int RestartMarkers(const std::vector<std::uint8_t>& jpeg) {
  int markers = 0;
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) markers += jpeg[i] == 0xFF && (jpeg[i + 1] & 0xF8) == 0xD0;
  return markers;
}

// The picture in bands of `bandRows` copied from it, in order.
BandPicture Bands(const Bitmap32& whole, int bandRows) {
  BandPicture bands;
  bands.width = whole.Width();
  bands.height = whole.Height();
  bands.bandRows = bandRows;
  bands.produce = [&whole](int y0, int count, Color32* rows) {
    std::copy_n(whole.Scanline(y0), std::size_t(count) * whole.Width(), rows);
  };
  return bands;
}

enum class Maker { None, Thread, ThreadAhead };

struct Grouped {
  bool ok = false;
  std::vector<std::uint8_t> bytes;
  std::string message;
  int writes = 0;
};

// EncodeJpegInGroups as a save runs it. With Maker::Thread the bands are made
// on a thread of their own; ThreadAhead waits for it to fill the pipeline
// first, so that the first group goes to a worker, copied. `writesAllowed`:
// the sink's memory runs out after that many writes.
Grouped EncodeGrouped(const BandPicture& picture, int quality, bool jfifHeader, int threads, Maker maker,
                      int writesAllowed = -1) {
  Grouped result;
  BandPipeline rows(picture);
  std::thread making;
  if (maker != Maker::None) {
    rows.MakerWillRun(true);
    making = std::thread([&] { rows.Produce(); });
    // Two bands of 128 rows: the first group, and the next one made.
    if (maker == Maker::ThreadAhead)
      while (rows.RowsReady() < std::min(picture.height, 2 * picture.bandRows)) std::this_thread::yield();
  }
  char message[JMSG_LENGTH_MAX] = {};
  result.ok = EncodeJpegInGroups(
      picture, rows, quality, jfifHeader, threads,
      [&](std::span<const std::uint8_t> part) {
        if (result.writes++ == writesAllowed) return false;
        result.bytes.insert(result.bytes.end(), part.begin(), part.end());
        return true;
      },
      message);
  if (making.joinable()) making.join();
  result.message = message;
  return result;
}

TEST(JpegGroups, JoinedAreLibjpegsOwnFileWithARestartAfterEveryMcuRow) {
  struct Case {
    int width, height, quality;
    bool jfif;
  } cases[] = {
      {37, 19, 90, true},     // one group, one partial MCU row
      {100, 128, 90, true},   // exactly one group
      {101, 129, 90, true},   // the second group one row
      {333, 1000, 90, true},  // the last group ends inside an MCU row
      {250, 520, 75, false},
      {17, 300, 100, false},
      {640, 640, 50, true},   // groups end where the picture does
      {1, 400, 90, true},
  };
  const struct {
    const char* name;
    int bandRows;  // 0: whole
    Maker maker;
    int threads;
  } ways[] = {
      {"whole, four threads", 0, Maker::None, 4},
      {"whole, one thread", 0, Maker::None, 1},
      {"bands made by the reader", 128, Maker::None, 4},
      {"bands of 500 made by the reader", 500, Maker::None, 3},
      {"bands made on a thread", 128, Maker::Thread, 4},
      {"bands made ahead on a thread", 128, Maker::ThreadAhead, 4},
      {"bands of 7 made on a thread", 7, Maker::Thread, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " quality " << c.quality
                                      << (c.jfif ? " JFIF" : ""));
    const Bitmap32 picture = Picture(c.width, c.height);
    const std::vector<std::uint8_t> expected = Libjpeg(picture, c.quality, c.jfif, 1);
    EXPECT_EQ(RestartMarkers(expected), (c.height + 15) / 16 - 1);
    // Restarts change the coding, never the coefficients.
    const Bitmap32 decoded = DecodeJpeg(Libjpeg(picture, c.quality, c.jfif, 0));
    for (const auto& way : ways) {
      SCOPED_TRACE(way.name);
      const BandPicture bands = Bands(picture, way.bandRows);
      const Grouped grouped =
          EncodeGrouped(way.bandRows ? bands : BandPicture::Of(picture), c.quality, c.jfif, way.threads, way.maker);
      ASSERT_TRUE(grouped.ok) << grouped.message;
      EXPECT_EQ(grouped.writes, (c.height + 127) / 128);
      ASSERT_EQ(grouped.bytes, expected);
      EXPECT_EQ(DecodeJpeg(grouped.bytes), decoded);
    }
  }
}

// From some megapixels on, every save of a JPEG is encoded in groups; below
// that the file is libjpeg's without restarts, as before.
TEST(JpegGroups, LargeSavesAreEncodedInGroupsSmallOnesInOneGo) {
  const struct {
    int width, height;
    bool grouped;
  } cases[] = {{1200, 900, false}, {15000, 120, false} /* one group */, {1000, 2000, true}, {1733, 1201, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(EncodesInGroups(c.width, c.height), c.grouped);
    const Bitmap32 picture = Picture(c.width, c.height);
    const std::vector<std::uint8_t> expected = Libjpeg(picture, kJpegSaveQuality, true, c.grouped ? 1 : 0);
    EXPECT_EQ(EncodeJpeg(picture), expected);
    EXPECT_EQ(EncodeJpeg(Bands(picture, 128)), expected);
    const EncodedJpeg reduced = EncodeJpegAndReduce(Bands(picture, 64), 8);
    EXPECT_EQ(reduced.bytes, expected);
    EXPECT_EQ(reduced.reduced, DecodeJpeg(expected, 8));
  }
}

// What a failure leaves: the first failing group's message, libjpeg's own,
// and no file.
TEST(JpegGroups, FailuresEndTheEncodingAsInOneGo) {
  // Too wide for libjpeg: every group refuses it, as the one encoding does.
  const Bitmap32 wide(65501, 130);
  std::string refused;
  try {
    EncodeJpeg(wide);
  } catch (const ImageFileError& e) {
    refused = e.what();
  }
  EXPECT_EQ(refused, "Maximum supported image dimension is 65500 pixels");
  for (const int threads : {1, 4}) {
    const Grouped grouped = EncodeGrouped(BandPicture::Of(wide), 90, true, threads, Maker::None);
    EXPECT_FALSE(grouped.ok);
    EXPECT_EQ(grouped.message, refused);
    EXPECT_TRUE(grouped.bytes.empty());
  }

  // The sink's memory runs out at any write.
  const Bitmap32 picture = Picture(500, 700);
  for (int allowed = 0; allowed < 6; ++allowed) {
    SCOPED_TRACE(allowed);
    const BandPicture bands = Bands(picture, 128);
    const Grouped grouped = EncodeGrouped(bands, 90, true, 4, Maker::ThreadAhead, allowed);
    EXPECT_FALSE(grouped.ok);
    EXPECT_EQ(grouped.message, "Insufficient memory (case 0)");
    EXPECT_EQ(grouped.writes, allowed + 1);
  }

  // Taller than JPEG allows.
  const Bitmap32 tall(1, 65501);
  const Grouped grouped = EncodeGrouped(BandPicture::Of(tall), 90, true, 4, Maker::None);
  EXPECT_FALSE(grouped.ok);
  EXPECT_EQ(grouped.message, refused);
}

// Where no thread can be had (an address space too small for a thread's
// stack), the calling thread encodes every group itself: the same file.
[[noreturn]] void EncodeWithoutThreads(const Bitmap32& picture, const std::vector<std::uint8_t>& expected) {
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(6) << 20);
  const rlimit address{limit, limit};
  setrlimit(RLIMIT_AS, &address);
  try {
    std::thread([] {}).join();
    std::_Exit(3);  // a thread was made after all: the test proves nothing
  } catch (const std::system_error&) {
  }
  try {
    const bool same = EncodeJpeg(picture) == expected && EncodeJpegAndReduce(picture, 8).bytes == expected;
    std::_Exit(same ? 0 : 1);
  } catch (...) {
    std::_Exit(2);
  }
}

TEST(JpegGroups, WithoutThreadsTheCallingThreadEncodesEveryGroup) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Bitmap32 picture = Picture(1600, 1000);
  ASSERT_TRUE(EncodesInGroups(picture.Width(), picture.Height()));
  const std::vector<std::uint8_t> expected = Libjpeg(picture, kJpegSaveQuality, true, 1);
  EXPECT_EXIT(EncodeWithoutThreads(picture, expected), ::testing::ExitedWithCode(0), "");
}

// A band that cannot be made in a large save: the making's own exception, the
// old file as it was, also with the rows before it handed to workers.
TEST(JpegGroups, ABandThatFailsInALargeSaveLeavesTheOldFile) {
  TempDir dir;
  const std::string target = dir / "keep.jpg";
  const std::vector<std::uint8_t> old = ReadAll(TestData("DSCN0010.jpg"));
  const SourceExif exif = ReadSourceExif(TestData("DSCN0010.jpg"));
  const Bitmap32 picture = Picture(1500, 1300);
  ASSERT_TRUE(EncodesInGroups(picture.Width(), picture.Height()));
  for (const int failing : {0, 4, 10}) {
    for (const bool keepExif : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "band " << failing << (keepExif ? " with EXIF" : ""));
      WriteAll(target, old);
      BandPicture bands = Bands(picture, 128);
      const auto copy = bands.produce;
      bands.produce = [&](int y0, int count, Color32* rows) {
        if (y0 / 128 == failing) throw std::runtime_error("band");
        copy(y0, count, rows);
      };
      try {
        SaveImageFile(target, bands, exif, ExifSettings{keepExif, "", "", "1.0"});
        ADD_FAILURE() << "saved";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "band");
      }
      EXPECT_EQ(ReadAll(target), old);
    }
  }
}

// Memory that runs out anywhere in a large save: the file is the right one or
// none, and the failure the save's.
TEST(JpegGroups, MemoryShortAnywhereInALargeSaveWritesTheFileOrNone) {
  TempDir dir;
  const Bitmap32 picture = Picture(1400, 1200);
  const std::vector<std::uint8_t> expected = Libjpeg(picture, kJpegSaveQuality, true, 1);
  const std::size_t large = 64 * 1024;
  long allocations = 0;
  {
    test::AllocationProbe count(large);
    EncodeJpeg(Bands(picture, 128));
    allocations = count.Counted();
  }
  ASSERT_GE(allocations, 4);
  int failed = 0;
  for (long k = 0; k < allocations + 4; ++k) {
    SCOPED_TRACE(k);
    const std::string target = dir / "out.jpg";
    std::filesystem::remove(target);
    std::string failure;
    try {
      test::AllocationProbe probe(large, k, 1);
      SaveImageFile(target, Bands(picture, 128), SourceExif{}, ExifSettings{false, "", "", "1.0"});
    } catch (const ImageFileError& e) {
      failure = e.what();
    }
    if (failure.empty()) {
      EXPECT_EQ(ReadAll(target), expected);
    } else {
      ++failed;
      EXPECT_EQ(failure.rfind("Nie można zapisać pliku \"" + target + "\": ", 0), 0u) << failure;
      EXPECT_FALSE(std::filesystem::exists(target));
    }
  }
  EXPECT_GE(failed, 1);
}

// The coded data after the scan header, to the end.
std::vector<std::uint8_t> ScanData(const std::vector<std::uint8_t>& jpeg) {
  const std::vector<JpegSegment> segments = JpegHeaderSegments(jpeg);
  if (segments.empty() || segments.back().marker != 0xDA) return {};
  return {jpeg.begin() + std::ptrdiff_t(segments.back().at + segments.back().size), jpeg.end()};
}

// Other tools take the stitched file as the picture it is: djpeg and
// ImageMagick without a warning, the pixels of the file without restarts,
// exiftool the carried EXIF; and jpegtran, told to put a restart after every
// MCU row into the file without restarts, writes the very same coded data.
TEST(JpegGroups, OtherToolsReadALargeSaveAsTheFileWithoutRestarts) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  const Bitmap32 picture = Picture(1600, 1203);
  const std::string saved = dir / "saved.jpg", plain = dir / "plain.jpg";
  SaveImageFile(saved, Bands(picture, 128), ReadSourceExif(TestData("DSCN0010.jpg")),
                ExifSettings{true, "", "", "1.0"});
  WriteAll(plain, Libjpeg(picture, kJpegSaveQuality, true, 0));
  ASSERT_GT(RestartMarkers(ReadAll(saved)), 70);

  const std::string restarted = dir / "restarted.jpg";
  EXPECT_EQ(CommandOutput("jpegtran -restart 1 -copy none -outfile '" + restarted + "' '" + plain + "' 2>&1; echo $?"),
            "0\n");
  EXPECT_EQ(ScanData(ReadAll(restarted)), ScanData(ReadAll(saved)));
  EXPECT_GT(ScanData(ReadAll(saved)).size(), 100000u);

  EXPECT_EQ(CommandOutput("djpeg -ppm -outfile /dev/null '" + saved + "' 2>&1; echo $?"), "0\n");
  EXPECT_EQ(CommandOutput("identify -regard-warnings -format '%w %h %Q' '" + saved + "' 2>&1"), "1600 1203 90");
  const std::string pixels = CommandOutput("convert '" + saved + "' rgb:- | md5sum");
  EXPECT_EQ(pixels, CommandOutput("convert '" + plain + "' rgb:- | md5sum"));
  EXPECT_EQ(pixels.size(), 36u);
  EXPECT_EQ(CommandOutput("exiftool -s3 -ImageWidth -ImageHeight -EXIF:Make -EXIF:Model -EXIF:ExifImageWidth '" +
                          saved + "'"),
            "1600\n1203\nNIKON\nCOOLPIX P6000 + Plenvu\n1600\n");
}

}  // namespace
}  // namespace plenvu

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <exiv2/exiv2.hpp>

#include <chrono>
#include <stop_token>
#include <thread>
#include <string>
#include <vector>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/photo_preload.h"
#include "editor/image_io/png_codec.h"
#include "engine/resample.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

using testing::Noise;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;

// What opening a photo gives the window: the picture or the failure it shows,
// and the EXIF a save carries over (as the bytes of a small saved JPEG).
struct Opened {
  bool ok = false;
  Bitmap32 picture;
  std::string error, caption;
  bool outOfMemory = false;
  bool exifPresent = false;
  std::string exifReadError;
  std::vector<std::uint8_t> carried;
};

template <class Open>
Opened Outcome(Open open) {
  Opened o;
  SourceExif exif;
  try {
    o.picture = open(exif);
    o.ok = true;
  } catch (const ImageFileOutOfMemory& e) {
    o.outOfMemory = true;
    o.error = e.what();
  } catch (const ImageFileError& e) {
    o.error = e.what();
    o.caption = e.caption();
  }
  o.exifPresent = exif.Present();
  o.exifReadError = exif.ReadError();
  if (exif.Present()) o.carried = CarryExifInto(EncodeJpeg(Noise(16, 16)), exif, ExifSettings{});
  return o;
}

void ExpectSameOpening(const Opened& preloaded, const Opened& opened, const std::string& name) {
  EXPECT_EQ(preloaded.ok, opened.ok) << name;
  EXPECT_TRUE(preloaded.picture == opened.picture) << name;
  EXPECT_EQ(preloaded.error, opened.error) << name;
  EXPECT_EQ(preloaded.caption, opened.caption) << name;
  EXPECT_EQ(preloaded.outOfMemory, opened.outOfMemory) << name;
  EXPECT_EQ(preloaded.exifPresent, opened.exifPresent) << name;
  EXPECT_EQ(preloaded.exifReadError, opened.exifReadError) << name;
  EXPECT_EQ(preloaded.carried, opened.carried) << name;
}

// A file cut short: the first half of `source`, at `path`.
std::string FirstHalfOf(const std::string& source, const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadAll(source);
  WriteAll(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(bytes.size() / 2)));
  return path;
}

// A camera portrait: stored sideways, Orientation 6.
std::string SidewaysPhoto(const TempDir& dir) {
  const std::string path = dir / "portrait.jpg";
  WriteAll(path, EncodeJpeg(Noise(48, 32)));
  auto image = Exiv2::ImageFactory::open(path);
  Exiv2::ExifData data;
  data["Exif.Image.Orientation"] = std::uint16_t(6);
  data["Exif.Image.Model"] = "Portrait";
  image->setExifData(data);
  image->writeMetadata();
  return path;
}

// The photo decoded ahead on its own thread is what the window's own opening
// gives, failures included: the same pixels, the same Polish text (the TIFF
// reader's English box with its caption), the same EXIF carried over.
TEST(PhotoPreload, GivesWhatTheOpeningItselfGives) {
  TempDir dir;
  const std::string truncated = FirstHalfOf(TestData("DSCN0010.jpg"), dir / "truncated.jpg");
  const std::string text = dir / "notes.jpg";
  WriteAll(text, std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o', '\n'});
  const std::string empty = dir / "empty.jpg";
  WriteAll(empty, {});
  const std::string png = dir / "picture.png";
  WriteAll(png, EncodePng(Noise(40, 30)));
  const std::string cutPng = dir / "cut.png";
  const std::vector<std::uint8_t> pngBytes = ReadAll(png);
  WriteAll(cutPng, std::vector<std::uint8_t>(pngBytes.begin(), pngBytes.begin() + 60));
  const std::string tiff = dir / "picture.tif";
  SaveImageFile(tiff, Noise(40, 30));
  const std::string unreadable = dir / "locked.jpg";
  WriteAll(unreadable, ReadAll(TestData("DSCN0010.jpg")));
  ::chmod(unreadable.c_str(), 0);
  struct Case {
    std::string path;
    bool fails;
  } cases[] = {
      {TestData("DSCN0010.jpg"), false},
      {TestData("jolla.jpg"), false},
      {SidewaysPhoto(dir), false},
      {png, false},
      {tiff, false},
      {truncated, true},
      {text, true},
      {empty, true},
      {TestData("corrupted.jpg"), true},
      {cutPng, true},
      {TestData("Tless0.tiff"), true},
  };
  for (const Case& c : cases) {
    PhotoPreload preload(c.path);
    ASSERT_TRUE(preload.Holds(AbsolutePhotoPath(c.path))) << c.path;
    const Opened preloaded = Outcome([&](SourceExif& exif) { return preload.Take(exif); });
    EXPECT_FALSE(preload.Holds(AbsolutePhotoPath(c.path))) << c.path << ": taken once";
    const Opened opened = Outcome([&](SourceExif& exif) { return LoadImageFile(AbsolutePhotoPath(c.path), exif); });
    EXPECT_EQ(opened.ok, !c.fails) << c.path << ": " << opened.error;
    ExpectSameOpening(preloaded, opened, c.path);
  }
  // Root reads whatever its mode says; anyone else gets the opening's own refusal.
  if (::geteuid() != 0) {
    PhotoPreload preload(unreadable);
    ExpectSameOpening(Outcome([&](SourceExif& exif) { return preload.Take(exif); }),
                      Outcome([&](SourceExif& exif) { return LoadImageFile(unreadable, exif); }), unreadable);
  }
}

// A relative path is held as the window makes it absolute; what is no
// regular file starts nothing (a FIFO would hold the thread for ever), and
// the window then refuses it by name itself.
TEST(PhotoPreload, StartsOnlyForARegularFile) {
  TempDir dir;
  const std::string fifo = dir / "queue.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.path().string(), std::string("/dev/null"), dir / "missing.jpg",
                                  std::string()}) {
    PhotoPreload preload(path);
    EXPECT_FALSE(preload.Holds(AbsolutePhotoPath(path))) << path;
  }
  // The window moves the current folder to the photo's anyway.
  std::filesystem::current_path(PLENVU_TEST_DATA);
  PhotoPreload preload("./../data/DSCN0010.jpg");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  EXPECT_TRUE(preload.Holds(TestData("DSCN0010.jpg")));
}

// A JPEG whose rows come upright is reduced for the preview as they come:
// the very pixels ScaleAreaAverage makes of the photo. Any other photo, and
// one whose decoding fails, leaves the preview to the window, which then
// reports the opening's own failure.
TEST(PhotoPreload, ReducesAnUprightJpegAsItsRowsCome) {
  TempDir dir;
  const std::string truncated = FirstHalfOf(TestData("jolla.jpg"), dir / "truncated.jpg");
  const std::string png = dir / "picture.png";
  WriteAll(png, EncodePng(Noise(40, 30)));
  struct Case {
    std::string path;
    bool rowsCome, reduced;
  } cases[] = {
      {TestData("jolla.jpg"), true, true},
      {truncated, true, false},
      {SidewaysPhoto(dir), false, false},
      {png, false, false},
  };
  for (const Case& c : cases) {
    PhotoPreload preload(c.path);
    const auto size = preload.RowsSize();
    ASSERT_EQ(size.has_value(), c.rowsCome) << c.path;
    if (size) {
      EXPECT_EQ(*size, std::pair(3264, 2448));
      preload.ReduceAlong(1067, 800);
    }
    SourceExif exif;
    Bitmap32 picture;
    try {
      picture = preload.Take(exif);
    } catch (const ImageFileError&) {
    }
    const Bitmap32 reduced = preload.TakeReduced();
    ASSERT_EQ(!reduced.Empty(), c.reduced) << c.path;
    if (c.reduced) {
      EXPECT_TRUE(reduced == ScaleAreaAverage(picture, 1067, 800));
    }
  }
  // At the photo's own size there is nothing to reduce: the window shows it as it is.
  PhotoPreload same(TestData("DSCN0010.jpg"));
  ASSERT_EQ(same.RowsSize(), std::pair(640, 480));
  same.ReduceAlong(640, 480);
  SourceExif exif;
  EXPECT_EQ(same.Take(exif).Width(), 640);
  EXPECT_TRUE(same.TakeReduced().Empty());
}

// A follower that starts after the photo is whole, as after a decoding in
// bands, which tells of most rows at its end, makes the rows it has not
// reached with helper threads: the same pixels.
TEST(PhotoPreload, ReducesAPhotoDecodedBeforeTheFollowerStarts) {
  PhotoPreload preload(TestData("jolla.jpg"));
  ASSERT_TRUE(preload.RowsSize());
  // Long enough for the decoding to end first on any but a starved machine;
  // otherwise the rows are made as they come, which must give the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  preload.ReduceAlong(1067, 800);
  SourceExif exif;
  const Bitmap32 picture = preload.Take(exif);
  EXPECT_TRUE(preload.TakeReduced() == ScaleAreaAverage(picture, 1067, 800));
}

// A decoding nobody takes is stopped between rows: the start-up that ended
// first does not wait for a whole large photo.
TEST(PhotoPreload, AStoppedDecodingEndsEarly) {
  TempDir dir;
  const std::string path = dir / "large.jpg";
  WriteAll(path, EncodeJpeg(Noise(64, 64)));
  std::stop_source stop;
  stop.request_stop();
  const ReadImageFile read = ReadAndDecodeImageFile(path, stop.get_token());
  EXPECT_TRUE(read.picture.Empty());
  ASSERT_TRUE(read.decodeFailure);
  // Never taken: stopped and joined on the way out, the follower of its rows too.
  { PhotoPreload untaken(path); }
  {
    PhotoPreload following(TestData("jolla.jpg"));
    if (following.RowsSize()) following.ReduceAlong(300, 200);
  }
}

// Memory short from the first allocation on, before the file is even read,
// is a failure the window reports: reading ahead never throws, so it must
// not let anything out, and the opening names the photo.
TEST(PhotoPreload, MemoryShortFromTheStartIsAFailureToReport) {
  const std::string path = TestData("DSCN0010.jpg");
  ReadImageFile read;
  {
    test::AllocationProbe probe(1, 0, 1);
    read = ReadAndDecodeImageFile(path);
  }
  ASSERT_TRUE(read.readFailure);
  SourceExif exif;
  EXPECT_THROW(TakeImageFile(std::move(read), path, exif), ImageFileOutOfMemory);
}

}  // namespace
}  // namespace plenvu

#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <map>
#include <optional>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

using testing::Ramps;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;
using Tags = std::map<std::string, std::string>;

// exiv2 has no name for tag 0xFE50 of the image directory, so the editor's entry is addressed by
// its number.
const std::string kEditorKey = "Exif.Image.0xfe50";

// A JPEG with the given ASCII tags (and an Orientation of 6, to see it reset).
void MakeSource(const std::string& path, const Tags& tags) {
  // EncodeJpeg writes a JPEG with no EXIF; exiv2 then reopens the file and writes the metadata
  // into it.
  WriteAll(path, EncodeJpeg(Ramps(300, 200)));
  auto image = Exiv2::ImageFactory::open(path);
  Exiv2::ExifData data;
  for (const auto& [key, value] : tags) data[key] = value;
  // A uint16_t value gives Orientation a SHORT of 6, so a save that failed to reset it to the "1"
  // the tests expect would show.
  data["Exif.Image.Orientation"] = std::uint16_t(6);
  image->setExifData(data);
  image->writeMetadata();
}

Exiv2::ExifData ExifOf(const std::string& path) {
  auto image = Exiv2::ImageFactory::open(path);
  image->readMetadata();
  return image->exifData();
}

std::optional<std::string> Tag(const Exiv2::ExifData& data, const std::string& key) {
  auto it = data.findKey(Exiv2::ExifKey(key));
  // Returning nullopt rather than "" lets the tests tell a missing tag from an empty one, as the
  // "empty Model" case needs.
  if (it == data.end()) return std::nullopt;
  return it->toString();
}

int Count(const Exiv2::ExifData& data, const std::string& key) {
  // Every datum with the key is counted, so an editor entry written a second time would show as 2.
  return int(std::count_if(data.begin(), data.end(), [&](const Exiv2::Exifdatum& d) { return d.key() == key; }));
}

ExifSettings Settings(std::string artist = {}, std::string copyright = {}) {
  return {true, std::move(artist), std::move(copyright), "1.2"};
}

TEST(MarkCameraNames, FirstMatchingRuleApplies) {
  const struct {
    CameraNames source, expected;
  } cases[] = {
      {{"NIKON", "COOLPIX P6000"}, {"NIKON", "COOLPIX P6000 + Plenvu"}},
      {{"NIKON", ""}, {"NIKON", "Plenvu"}},
      {{"", ""}, {"", "Plenvu"}},
      {{"", "E995"}, {"Plenvu", "E995"}},
      {{"", "E995 + Plenvu"}, {"", "E995 + Plenvu"}},
      {{"Mirvane Plenvu", "1.2"}, {"Mirvane Plenvu", "1.2"}},
      {{"Canon", "plenvu"}, {"Canon", "plenvu + Plenvu"}},  // the product's name is matched exactly
  };
  // Going by the cases: a Model already ending in " + Plenvu", or the editor's own Make, is left
  // as it is; otherwise a non-empty Model gets " + Plenvu" appended, an empty Model becomes
  // "Plenvu", and an empty Make beside a Model becomes "Plenvu".
  for (const auto& c : cases) EXPECT_EQ(MarkCameraNames(c.source), c.expected) << c.source.make << "/" << c.source.model;
}

TEST(ExifCarry, MarksMakeAndModelByTheSourceCase) {
  TempDir dir;
  const struct {
    const char* what;
    std::optional<Tags> sourceTags;  // nullopt: a source without EXIF
    std::optional<std::string> make, model;
  } cases[] = {
      {"no EXIF", std::nullopt, "Mirvane Plenvu", "1.2"},
      {"camera Make and Model", Tags{{"Exif.Image.Make", "NIKON"}, {"Exif.Image.Model", "COOLPIX P6000"}}, "NIKON",
       "COOLPIX P6000 + Plenvu"},
      {"Model naming the product", Tags{{"Exif.Image.Make", "NIKON"}, {"Exif.Image.Model", "E1 + Plenvu"}}, "NIKON",
       "E1 + Plenvu"},
      {"Model only", Tags{{"Exif.Image.Model", "E995"}}, "Plenvu", "E995"},
      {"empty Model", Tags{{"Exif.Image.Make", "NIKON"}, {"Exif.Image.Model", ""}}, "NIKON", "Plenvu"},
  };
  for (const auto& c : cases) {
    // Every case reuses the same two file names, so each case overwrites the previous one's files.
    const std::string source = dir / "source.jpg";
    if (c.sourceTags)
      MakeSource(source, *c.sourceTags);
    else
      WriteAll(source, EncodeJpeg(Ramps(300, 200)));
    const std::string target = dir / "out.jpg";
    // With no source EXIF the block is new, and Make and Model name the editor and its version
    // ("Mirvane Plenvu", "1.2").
    SaveImageFile(target, Ramps(120, 90), ReadSourceExif(source), Settings());
    const Exiv2::ExifData data = ExifOf(target);
    EXPECT_EQ(Tag(data, "Exif.Image.Make"), c.make) << c.what;
    EXPECT_EQ(Tag(data, "Exif.Image.Model"), c.model) << c.what;
    EXPECT_EQ(Tag(data, kEditorKey), "Mirvane Plenvu 1.2") << c.what;
    EXPECT_EQ(Tag(data, "Exif.Image.Orientation"), "1") << c.what;
  }
}

TEST(ExifCarry, TheEditorTagIsThereOnceAfterTwoSaves) {
  TempDir dir;
  MakeSource(dir / "camera.jpg", {{"Exif.Image.Make", "NIKON"}, {"Exif.Image.Model", "D1"}});
  SaveImageFile(dir / "once.jpg", Ramps(100, 100), ReadSourceExif(dir / "camera.jpg"), Settings());
  ExifSettings newer = Settings();
  newer.shortVersion = "1.3";
  // The second save reads "once.jpg", which already has the editor entry and a marked Model, so
  // the editor entry must be replaced rather than added and the Model must not be marked again.
  SaveImageFile(dir / "twice.jpg", Ramps(100, 100), ReadSourceExif(dir / "once.jpg"), newer);
  const Exiv2::ExifData data = ExifOf(dir / "twice.jpg");
  EXPECT_EQ(Count(data, kEditorKey), 1);
  EXPECT_EQ(Tag(data, kEditorKey), "Mirvane Plenvu 1.3");
  EXPECT_EQ(Tag(data, "Exif.Image.Model"), "D1 + Plenvu");  // marked once only
}

TEST(ExifCarry, ArtistAndCopyrightComeFromTheSettingsWhenGiven) {
  TempDir dir;
  MakeSource(dir / "s.jpg", {{"Exif.Image.Artist", "Camera Owner"}, {"Exif.Image.Copyright", "Old"}});
  const struct {
    std::string artist, copyright, expectedArtist, expectedCopyright;
  } cases[] = {
      {"", "", "Camera Owner", "Old"},
      {"Zażółć Gęślą", "", "Zażółć Gęślą", "Old"},  // UTF-8 as it is
      {"", "© 2024 Jaźń", "Camera Owner", "© 2024 Jaźń"},
  };
  for (const auto& c : cases) {
    // Every case reads the same unchanged "s.jpg" and overwrites "o.jpg", so each case checks one
    // save on its own.
    SaveImageFile(dir / "o.jpg", Ramps(64, 64), ReadSourceExif(dir / "s.jpg"), Settings(c.artist, c.copyright));
    const Exiv2::ExifData data = ExifOf(dir / "o.jpg");
    EXPECT_EQ(Tag(data, "Exif.Image.Artist"), c.expectedArtist);
    EXPECT_EQ(Tag(data, "Exif.Image.Copyright"), c.expectedCopyright);
  }
}

TEST(ExifCarry, SavingOverTheSourceKeepsTheCameraData) {
  TempDir dir;
  const std::string photo = dir / "DSCN0010.jpg";
  WriteAll(photo, ReadAll(TestData("DSCN0010.jpg")));
  const SourceExif source = ReadSourceExif(photo);  // read before anything is written
  ASSERT_TRUE(source.Present());
  // Saving over the photo still keeps the GPS data and Make, while the pixel dimensions follow the
  // new 320 x 240 picture.
  SaveImageFile(photo, Ramps(320, 240), source, Settings());
  const Exiv2::ExifData data = ExifOf(photo);
  EXPECT_EQ(Tag(data, "Exif.Image.Make"), "NIKON");
  EXPECT_EQ(Tag(data, "Exif.Image.Model"), "COOLPIX P6000 + Plenvu");
  EXPECT_TRUE(Tag(data, "Exif.GPSInfo.GPSLatitude"));
  EXPECT_EQ(Tag(data, "Exif.Photo.PixelXDimension"), "320");
  EXPECT_EQ(Tag(data, "Exif.Photo.PixelYDimension"), "240");
}

TEST(ExifCarry, TheThumbnailShowsTheNewPictureAt200Pixels) {
  TempDir dir;
  const struct {
    int width, height, thumbWidth, thumbHeight;
  } cases[] = {{640, 480, 200, 150}, {300, 1000, 60, 200}, {150, 100, 150, 100}, {2001, 3, 200, 1}};
  for (const auto& c : cases) {
    SaveImageFile(dir / "t.jpg", Ramps(c.width, c.height), ReadSourceExif(TestData("DSCN0010.jpg")), Settings());
    Exiv2::ExifData data = ExifOf(dir / "t.jpg");
    const Exiv2::DataBuf thumb = Exiv2::ExifThumbC(data).copy();
    ASSERT_GT(thumb.size_, 0) << c.width;
    const Bitmap32 picture = DecodeJpeg(std::span(thumb.pData_, std::size_t(thumb.size_)));
    EXPECT_EQ(picture.Width(), c.thumbWidth);
    EXPECT_EQ(picture.Height(), c.thumbHeight);
    // The camera's thumbnail (of the old picture) is gone: ours is a ramp, dark at the top left.
    EXPECT_LT(RedOf(picture.Pixel(0, 0)), 40u);
  }
}

TEST(ExifCarry, ThePictureIsNotEncodedAgain) {
  const std::vector<std::uint8_t> plain = EncodeJpeg(Ramps(200, 150));
  const std::vector<std::uint8_t> marked = CarryExifInto(plain, SourceExif(), Settings());
  EXPECT_EQ(DecodeJpeg(marked), DecodeJpeg(plain));
  // Everything from the start of the scan on is copied byte for byte.
  std::size_t scan = 0;
  while (scan + 1 < plain.size() && !(plain[scan] == 0xFF && plain[scan + 1] == 0xDA)) ++scan;
  const std::size_t tail = plain.size() - scan;
  ASSERT_GT(marked.size(), tail);
  // The scan and everything after it must close the marked file byte for byte, so the two sizes
  // differ only in the headers.
  EXPECT_TRUE(std::equal(plain.begin() + std::ptrdiff_t(scan), plain.end(), marked.end() - std::ptrdiff_t(tail)));
}

TEST(ExifCarry, OnlyJpegOutputWithKeepExifOnCarriesMetadata) {
  TempDir dir;
  const SourceExif source = ReadSourceExif(TestData("DSCN0010.jpg"));
  ExifSettings off = Settings();
  off.keepExif = false;
  const struct {
    const char* name;
    ExifSettings settings;
    bool expected;
  } cases[] = {
      {"on.jpg", Settings(), true}, {"off.jpg", off, false}, {"on.png", Settings(), false}, {"on.tif", Settings(), false},
  };
  for (const auto& c : cases) {
    SaveImageFile(dir / c.name, Ramps(50, 40), source, c.settings);
    // exiv2 shows a TIFF's own directory as EXIF: look for the carried tags.
    const Exiv2::ExifData data = ExifOf(dir / c.name);
    EXPECT_EQ(Tag(data, "Exif.Image.Make").has_value(), c.expected) << c.name;
    EXPECT_EQ(Tag(data, kEditorKey).has_value(), c.expected) << c.name;
  }
}

TEST(ExifCarry, SourcesOtherThanJpegStartANewBlock) {
  TempDir dir;
  WriteAll(dir / "plain.jpg", EncodeJpeg(Ramps(20, 20)));
  SaveImageFile(dir / "camera.png", Ramps(20, 20));
  // A TIFF, a JPEG without EXIF, a PNG saved here and a missing file all give no block; only the
  // missing file also reports a read error below.
  for (const std::string& path : {TestData("Picoawards.tiff"), dir / "plain.jpg", dir / "camera.png",
                                  TestData("does-not-exist.jpg")})
    EXPECT_FALSE(ReadSourceExif(path).Present()) << path;
  EXPECT_FALSE(ReadSourceExif(TestData("does-not-exist.jpg")).ReadError().empty());
  // Its block follows an XMP segment, and still counts.
  for (const char* name : {"Canon_40D.jpg", "no_exif.jpg"}) EXPECT_TRUE(ReadSourceExif(TestData(name)).Present()) << name;
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ExifListing, ListsTheBlockWithTheEditorEntry) {
  const auto camera = ExifListing(TestData("DSCN0010.jpg"));
  ASSERT_TRUE(camera);
  EXPECT_TRUE(Has(*camera, "Make: NIKON"));
  EXPECT_TRUE(Has(*camera, "Editor: Mirvane Plenvu"));
  EXPECT_TRUE(Has(*camera, "Orientation: top, left"));
  // A file without a readable JPEG EXIF block gives nullopt rather than an empty listing.
  EXPECT_EQ(ExifListing(TestData("Picoawards.tiff")), std::nullopt);

  TempDir dir;
  WriteAll(dir / "plain.jpg", EncodeJpeg(Ramps(20, 20)));
  EXPECT_EQ(ExifListing(dir / "plain.jpg"), std::nullopt);
  // A save with an empty SourceExif still writes a block with the editor entry, so the listing
  // exists.
  SaveImageFile(dir / "ours.jpg", Ramps(60, 60), SourceExif(), Settings());
  const auto ours = ExifListing(dir / "ours.jpg");
  ASSERT_TRUE(ours);
  EXPECT_TRUE(Has(*ours, "Editor: Mirvane Plenvu 1.2"));
  // The editor entry appears exactly once in the listing, never as both a camera entry and an
  // added one.
  EXPECT_EQ(std::count_if(ours->begin(), ours->end(), [](const std::string& l) { return l.starts_with("Editor:"); }), 1);
}

}  // namespace
}  // namespace plenvu

#pragma GCC diagnostic pop

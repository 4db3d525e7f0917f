/*
 * Checks which writer and reader each file name gets, that saves and loads round-trip, and that a
 * picture made band by band is written byte for byte as the whole one. It also covers how a save
 * replaces an existing file (permissions, symbolic links, no leftover files, the old file kept
 * when saving fails) and the exact error messages for bad targets, bad files and memory that runs
 * out. The JPEG and PNG decoders are pushed through cut, damaged, CMYK, grey, 16-bit and oversized
 * inputs. Pictures, folders and raw JPEGs come from the shared fixtures; raw PNGs are assembled
 * here by RawPng, Chunk and Build.
 */
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "editor/image_io/exif_carry.h"
#include "editor/image_io/file_bytes.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/png_codec.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"
#include "tests/support/allocation_probe.h"

namespace plenvu {
namespace {

using testing::AllOpaque;
using testing::EncodeRaw;
using testing::MaxChannelDifference;
using testing::Noise;
using testing::Ramps;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;

// ---------------------------------------------------------------- routing

TEST(ImageFileKindOf, RoutesByTheUpperCasedExtension) {
  // Only the last path component's extension counts: "/photos.tif/a.jpg" is JPEG. Anything that is
  // neither TIFF nor PNG, including ".bmp" and no extension, falls to JPEG. The ".xtifx" case
  // expects TIFF, so the match is not on the whole extension.
  const struct {
    const char* path;
    ImageFileKind kind;
  } cases[] = {
      {"/photos/a.tiff", ImageFileKind::Tiff},  {"/photos/a.TIF", ImageFileKind::Tiff},
      {"/photos/a.tif", ImageFileKind::Tiff},   {"a.Tiff", ImageFileKind::Tiff},
      {"/photos/a.png", ImageFileKind::Png},    {"/photos/a.PNG", ImageFileKind::Png},
      {"/photos/a.jpg", ImageFileKind::Jpeg},   {"/photos/a.JPEG", ImageFileKind::Jpeg},
      {"/photos/a.bmp", ImageFileKind::Jpeg},   {"/photos/noextension", ImageFileKind::Jpeg},
      {"/photos.tif/a.jpg", ImageFileKind::Jpeg}, {"/photos.png/a", ImageFileKind::Jpeg},
      {"/photos/a.png.jpg", ImageFileKind::Jpeg}, {"/photos/a.xtifx", ImageFileKind::Tiff},
  };
  // The path goes into the failure message, so a wrong case names itself.
  for (const auto& c : cases) EXPECT_EQ(ImageFileKindOf(c.path), c.kind) << c.path;
}

// What each writer puts at the start of its file.
TEST(SaveImageFile, ChoosesTheWriterByTheTargetsExtension) {
  TempDir dir;
  const Bitmap32 picture = Ramps(40, 30);
  // Each writer is known by its first bytes: "II", 42 and 0 for little-endian TIFF, 0x89 "PNG" for
  // PNG, FF D8 FF (the start-of-image marker and the next marker's first byte) for JPEG. ".bmp"
  // expects the JPEG writer.
  const struct {
    const char* name;
    std::vector<std::uint8_t> signature;
  } cases[] = {
      {"out.tiff", {'I', 'I', 42, 0}},  {"out.TIF", {'I', 'I', 42, 0}},
      {"out.PNG", {0x89, 'P', 'N', 'G'}}, {"out.png", {0x89, 'P', 'N', 'G'}},
      {"out.jpg", {0xFF, 0xD8, 0xFF}},  {"out.bmp", {0xFF, 0xD8, 0xFF}},
  };
  for (const auto& c : cases) {
    SaveImageFile(dir / c.name, picture);
    const auto bytes = ReadAll(dir / c.name);
    ASSERT_GE(bytes.size(), c.signature.size()) << c.name;
    EXPECT_TRUE(std::equal(c.signature.begin(), c.signature.end(), bytes.begin())) << c.name;
  }
}

// TIFF and PNG are lossless, so Noise must come back pixel for pixel.
TEST(ImageFiles, SaveAndLoadRoundTripThroughEveryFormat) {
  TempDir dir;
  const Bitmap32 exact = Noise(37, 23);
  for (const char* name : {"r.tif", "r.png"}) {
    SaveImageFile(dir / name, exact);
    EXPECT_EQ(LoadImageFile(dir / name), exact) << name;
  }
  // JPEG is lossy; a smooth ramp keeps its loss small enough for a bound of 12 per channel.
  const Bitmap32 smooth = Ramps(64, 48);
  SaveImageFile(dir / "r.jpg", smooth);
  const Bitmap32 back = LoadImageFile(dir / "r.jpg");
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  EXPECT_LE(MaxChannelDifference(back, smooth), 12);
}

// A picture made band by band as the encoder comes to it is written as the
// same file as the picture made whole, in every format and with the EXIF
// carried over; a band that cannot be made leaves the old file as it was.
TEST(SaveImageFile, APictureMadeInBandsIsWrittenAsTheWholeOne) {
  TempDir dir;
  const Bitmap32 whole = Noise(301, 203);
  const SourceExif exif = ReadSourceExif(TestData("DSCN0010.jpg"));
  const ExifSettings settings{true, "Artist", "", "1.0"};
  // Band heights that divide 203 unevenly (7, 64), make one band per row (1), make exactly one
  // band (203), and make one band taller than the picture (500).
  for (const int bandRows : {1, 7, 64, 203, 500}) {
    SCOPED_TRACE(bandRows);
    BandPicture bands;
    bands.width = whole.Width();
    bands.height = whole.Height();
    bands.bandRows = bandRows;
    int nextRow = 0;
    // The encoder asks for `count` rows starting at `y0` and gives a buffer of count * width
    // pixels; nextRow checks that it asks in order and with no row skipped.
    bands.produce = [&](int y0, int count, Color32* rows) {
      EXPECT_EQ(y0, nextRow);  // in order
      nextRow = y0 + count;
      for (int y = 0; y < count; ++y) std::copy_n(whole.Scanline(y0 + y), whole.Width(), rows + y * whole.Width());
    };
    for (const char* name : {"b.jpg", "b.png", "b.tif"}) {
      // nextRow is reset before each format because the whole-picture save never calls produce,
      // while the band save must start again at row 0.
      nextRow = 0;
      SaveImageFile(dir / (std::string("whole-") + name), whole, exif, settings);
      SaveImageFile(dir / name, bands, exif, settings);
      EXPECT_EQ(ReadAll(dir / name), ReadAll(dir / (std::string("whole-") + name))) << name;
    }
    nextRow = 0;
    // EncodeJpeg takes a BandPicture directly too and must give the same bytes as from the
    // Bitmap32.
    EXPECT_EQ(EncodeJpeg(bands), EncodeJpeg(whole));
  }

  const std::string target = dir / "keep.jpg";
  const std::vector<std::uint8_t> old = ReadAll(TestData("DSCN0010.jpg"));
  WriteAll(target, old);
  // With 8-row bands, the bands starting at rows 0 and 8 succeed and the third band, starting at
  // row 16, throws after part of the file is already encoded.
  BandPicture failing;
  failing.width = 50;
  failing.height = 40;
  failing.bandRows = 8;
  failing.produce = [](int y0, int, Color32*) {
    if (y0 >= 16) throw std::bad_alloc();
  };
  // The making's own failure comes back as it was thrown, for the render to report.
  for (const bool keepExif : {true, false}) {
    const ExifSettings withOrWithout{keepExif, "", "", "1.0"};
    EXPECT_THROW(SaveImageFile(target, failing, exif, withOrWithout), std::bad_alloc);
    EXPECT_EQ(ReadAll(target), old);
  }
  // A target that did not exist before a failed save is not left created.
  EXPECT_THROW(SaveImageFile(dir / "made.png", failing, exif, settings), std::bad_alloc);
  EXPECT_FALSE(std::filesystem::exists(dir / "made.png"));
}

// ---------------------------------------------------------------- saving safely

TEST(SaveImageFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
  TempDir dir;
  const std::string target = dir / "photo.png";
  WriteAll(target, {1, 2, 3});
  // 0640 differs from a usual default mode, so the check after the save shows the replacement took
  // the old file's mode.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  SaveImageFile(target, Noise(5, 4));
  EXPECT_EQ(LoadImageFile(target), Noise(5, 4));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Nothing but the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SaveImageFile, AFailedSaveLeavesTheOldFileUntouched) {
  TempDir dir;
  const std::string target = dir / "keep.jpg";
  const std::vector<std::uint8_t> old = ReadAll(TestData("DSCN0010.jpg"));
  WriteAll(target, old);
  // An empty Bitmap32 makes the encoder throw ImageFileError before anything replaces the target;
  // the directory count also shows no partial file is left beside it.
  EXPECT_THROW(SaveImageFile(target, Bitmap32()), ImageFileError);  // nothing to encode
  EXPECT_EQ(ReadAll(target), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SaveImageFile, AnUnwritableTargetGivesAPolishError) {
  TempDir dir;
  // One target's folder is missing and the other target is the folder itself. Each message must
  // hold the quoted path and its own reason text.
  const struct {
    std::string target;
    const char* reason;
  } cases[] = {
      {dir / "missing-folder/out.jpg", "nie istnieje"},
      {dir.path().string(), "to jest folder"},
  };
  for (const auto& c : cases) {
    try {
      SaveImageFile(c.target, Ramps(8, 8));
      // Reached only if the save did not throw.
      ADD_FAILURE() << c.target;
    } catch (const ImageFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("Nie można zapisać pliku \"" + c.target + "\""), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

TEST(SaveImageFile, WritesThroughASymbolicLinkToItsFile) {
  TempDir dir;
  const std::string real = dir / "real.png";
  const std::string link = dir / "link.png";
  WriteAll(real, {0});
  // After the save the link must still be a link, and the new pixels must be in the file it points
  // to.
  std::filesystem::create_symlink(real, link);
  SaveImageFile(link, Noise(3, 3));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(LoadImageFile(real), Noise(3, 3));
}

// Memory that runs out while the EXIF block is carried over is said as such,
// like memory that ran out while encoding, not as a damaged block.
TEST(SaveImageFile, OutOfMemoryWhileCarryingExifSaysSo) {
  TempDir dir;
  const std::string target = dir / "out.jpg";
  const SourceExif source = ReadSourceExif(TestData("DSCN0010.jpg"));
  ASSERT_TRUE(source.Present());
  const ExifSettings settings;
  const Bitmap32 picture = Noise(600, 400);
  // Allocations of at least 100,000 bytes are the ones probed; with a 600 x 400 Noise picture the
  // encoded JPEG is above this size and the EXIF block and thumbnail are below it.
  const std::size_t large = 100 * 1000;  // the encoded picture is larger, the EXIF block and the thumbnail smaller
  long large_allocations = 0;
  {
    // The first probe only counts the large allocations of a successful save, so the second run
    // knows which one to fail.
    test::AllocationProbe count(large);
    SaveImageFile(target, picture, source, settings);
    large_allocations = count.Counted();
  }
  // At least two large allocations are expected, so that the last one counted is a later step than
  // the encoding itself.
  ASSERT_GE(large_allocations, 2);
  std::filesystem::remove(target);
  // The last of them copies the encoded picture behind its new metadata.
  test::AllocationProbe probe(large, large_allocations - 1);
  try {
    SaveImageFile(target, picture, source, settings);
    ADD_FAILURE() << "saved without memory";
  } catch (const ImageFileError& e) {
    // The whole message must match: the quoted path, then the out-of-memory reason, with nothing
    // about damaged EXIF.
    EXPECT_EQ(std::string(e.what()), "Nie można zapisać pliku \"" + target + "\": za mało pamięci");
  }
  // Exactly one allocation was made to fail.
  EXPECT_EQ(probe.Failed(), 1);
  EXPECT_FALSE(std::filesystem::exists(target));
}

// ---------------------------------------------------------------- loading errors

TEST(LoadImageFile, UnreadableFilesGiveAPolishMessageNamingTheFile) {
  TempDir dir;
  // Inputs that fail in different places: an empty file, text under both extensions, a JPEG cut in
  // half, only its first 600 bytes, and a PNG cut in half.
  WriteAll(dir / "empty.jpg", {});
  WriteAll(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
  WriteAll(dir / "text.jpg", {'h', 'e', 'l', 'l', 'o'});
  const std::vector<std::uint8_t> photo = ReadAll(TestData("DSCN0010.jpg"));
  WriteAll(dir / "half.jpg", std::vector<std::uint8_t>(photo.begin(), photo.begin() + photo.size() / 2));
  WriteAll(dir / "header-only.jpg", std::vector<std::uint8_t>(photo.begin(), photo.begin() + 600));
  const std::vector<std::uint8_t> png = EncodePng(Noise(50, 50));
  WriteAll(dir / "half.png", std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2));

  // An empty reason matches any message, so those cases check only the quoted path and the
  // message's opening words.
  const struct {
    std::string path;
    const char* reason;  // part of the message after the file's name
  } cases[] = {
      {dir / "missing.jpg", "Nie można otworzyć pliku"},
      {dir / "empty.jpg", "pusty"},
      {dir / "text.jpg", "Not a JPEG file"},
      {dir / "half.jpg", "Premature end of JPEG file"},
      {dir / "header-only.jpg", ""},
      {dir / "text.png", ""},
      {dir / "half.png", ""},
      {TestData("corrupted.jpg"), "Corrupt JPEG data"},
      {TestData("README.md"), ""},
  };
  for (const auto& c : cases) {
    try {
      LoadImageFile(c.path);
      ADD_FAILURE() << "loaded " << c.path;
    } catch (const ImageFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find("\"" + c.path + "\""), std::string::npos) << message;
      // rfind with position 0 returns 0 only when the message starts with the prefix.
      EXPECT_EQ(message.rfind("Nie można", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
      // Load errors carry no caption.
      EXPECT_TRUE(e.caption().empty());
    }
  }
}

// ---------------------------------------------------------------- JPEG

TEST(JpegCodec, LoadsCameraPhotosAtTheirStoredSizeAndOpaque) {
  const struct {
    const char* name;
    int width, height;
  } cases[] = {{"DSCN0010.jpg", 640, 480}, {"no_exif.jpg", 322, 466}, {"Canon_40D.jpg", 100, 68}};
  for (const auto& c : cases) {
    const Bitmap32 photo = LoadImageFile(TestData(c.name));
    EXPECT_EQ(photo.Width(), c.width) << c.name;
    EXPECT_EQ(photo.Height(), c.height) << c.name;
    EXPECT_TRUE(AllOpaque(photo)) << c.name;
  }
}

TEST(JpegCodec, ScaledDecodingReducesTheSize) {
  const std::vector<std::uint8_t> photo = ReadAll(TestData("DSCN0010.jpg"));
  // 640 x 480 divides evenly by every denominator, so 8 gives exactly 80 x 60.
  for (int denominator : {1, 2, 4, 8}) {
    const Bitmap32 b = DecodeJpeg(photo, denominator);
    EXPECT_EQ(b.Width(), 640 / denominator);
    EXPECT_EQ(b.Height(), 480 / denominator);
  }
}

TEST(JpegCodec, SavesBaselineAtQuality90) {
  const std::vector<std::uint8_t> bytes = EncodeJpeg(Ramps(32, 16));
  // SOF0 (baseline) present, SOF2 (progressive) absent.
  auto has = [&](std::uint8_t marker) {
    // A crude search for a marker byte pair anywhere in the file.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      if (bytes[i] == 0xFF && bytes[i + 1] == marker) return true;
    return false;
  };
  EXPECT_TRUE(has(0xC0));
  EXPECT_FALSE(has(0xC2));
  // Quality 90 scales the standard luminance table by 20 %: its first entry 16 becomes 3.
  for (std::size_t i = 0; i + 5 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDB) {
      // Only the first DQT, table 0, is checked.
      EXPECT_EQ(bytes[i + 5], 3);
      break;
    }
}

TEST(JpegCodec, GrayscaleLoadsAsEqualChannels) {
  std::vector<std::uint8_t> samples(16 * 16);
  // Every row is flat at y * 16 (0 to 240), so column 5 of row y should read near y * 16.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i / 16 * 16);
  const Bitmap32 b = DecodeJpeg(EncodeRaw(16, 16, 1, JCS_GRAYSCALE, samples));
  ASSERT_EQ(b.Width(), 16);
  for (int y = 0; y < 16; ++y) {
    const Color32 c = b.Pixel(5, y);
    EXPECT_EQ(RedOf(c), GreenOf(c));
    EXPECT_EQ(GreenOf(c), BlueOf(c));
    EXPECT_NEAR(int(RedOf(c)), y * 16, 3);
  }
  EXPECT_TRUE(AllOpaque(b));
}

// libjpeg marks CMYK with Adobe's marker, whose files store the inks inverted
// (255 = no ink), as Photoshop does.
TEST(JpegCodec, AdobeCmykLoadsAsRgb) {
  // Inverted values: (255, 0, 0, 255) puts full magenta and yellow, no cyan and no black, and
  // should load as red. K = 128 leaves half the black and loads as grey 128.
  const struct {
    std::uint8_t c, m, y, k;
    unsigned r, g, b;
  } cases[] = {
      {255, 255, 255, 255, 255, 255, 255},  // no ink: white
      {255, 0, 0, 255, 255, 0, 0},          // full magenta and yellow: red
      {0, 255, 255, 255, 0, 255, 255},      // full cyan
      {255, 255, 255, 0, 0, 0, 0},          // full black
      {255, 255, 255, 128, 128, 128, 128},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> samples;
    // 8 x 8 pixels make one flat block, so JPEG loss stays within the tolerance of 2.
    for (int i = 0; i < 8 * 8; ++i) samples.insert(samples.end(), {c.c, c.m, c.y, c.k});
    const Bitmap32 b = DecodeJpeg(EncodeRaw(8, 8, 4, JCS_CMYK, samples));
    const Color32 p = b.Pixel(3, 3);
    EXPECT_NEAR(int(RedOf(p)), int(c.r), 2);
    EXPECT_NEAR(int(GreenOf(p)), int(c.g), 2);
    EXPECT_NEAR(int(BlueOf(p)), int(c.b), 2);
    EXPECT_EQ(AlphaOf(p), 255u);
  }
}

// A file that lacks only its end marker is whole, as libjpeg's own tools
// read it; data that ends inside a scan, or between the scans of a
// progressive file, is still a file cut short.
TEST(JpegCodec, AFileWithoutItsEndMarkerAloneStillLoads) {
  std::vector<std::uint8_t> samples(64 * 48);
  // Grey values that vary from pixel to pixel, so the scans hold enough data to cut into.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 37 % 251);
  const struct {
    const char* what;
    std::vector<std::uint8_t> whole;
  } cases[] = {
      {"baseline colour", EncodeJpeg(Noise(64, 48))},
      {"baseline grey", EncodeRaw(64, 48, 1, JCS_GRAYSCALE, samples)},
      {"progressive grey", EncodeRaw(64, 48, 1, JCS_GRAYSCALE, samples, true)},
  };
  auto cut = [](const std::vector<std::uint8_t>& bytes, std::size_t size) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(size));
  };
  // A cut file must fail with exactly this message, not another error and not a picture.
  auto expectCutShort = [](const std::vector<std::uint8_t>& bytes, const std::string& what) {
    try {
      DecodeJpeg(bytes);
      ADD_FAILURE() << what << ": loaded";
    } catch (const ImageFileError& e) {
      EXPECT_STREQ(e.what(), "Premature end of JPEG file") << what;
    }
  };
  for (const auto& c : cases) {
    const std::size_t size = c.whole.size();
    // The encoders end every file with the end-of-image marker FF D9, so cutting 2 bytes removes
    // only that marker.
    ASSERT_EQ(c.whole[size - 2], 0xFF);
    ASSERT_EQ(c.whole[size - 1], 0xD9);
    // Without its end marker the file must decode to the same pixels as with it.
    EXPECT_EQ(DecodeJpeg(cut(c.whole, size - 2)), DecodeJpeg(c.whole)) << c.what;
    // 40 bytes before the end lies inside the last scan's entropy-coded data.
    expectCutShort(cut(c.whole, size - 40), std::string(c.what) + " ending in its last scan");
    // The last scan's marker and header, and nothing of its data.
    std::size_t lastScan = size - 2;
    while (!(c.whole[lastScan] == 0xFF && c.whole[lastScan + 1] == 0xDA)) --lastScan;
    // The scan header's length is big-endian in the two bytes after FF DA and excludes the marker,
    // hence the 2 added. Cutting at lastScan + header keeps the whole header and none of the data.
    const std::size_t header = 2 + (std::size_t(c.whole[lastScan + 2]) << 8 | c.whole[lastScan + 3]);
    expectCutShort(cut(c.whole, lastScan + header), std::string(c.what) + " ending before its last scan's data");
    // Only a progressive file has earlier complete scans, so only there does a cut at the last
    // scan's marker leave a file that ends between scans.
    if (std::string(c.what).starts_with("progressive"))
      expectCutShort(cut(c.whole, lastScan), std::string(c.what) + " ending between scans");
  }
}

// Forty one-bits in a row are no code of any Huffman table, wherever the
// decoder meets them: the picture is damaged there, far from the file's end
// as well as near it.
TEST(JpegCodec, ScanDataNoHuffmanTableCanDecodeIsRefused) {
  std::vector<std::uint8_t> samples(256 * 256);
  // The top byte of the product varies from pixel to pixel, which makes the grey picture's scan
  // data long.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::uint8_t(i * 2654435761u >> 24);
  const struct {
    const char* what;
    std::vector<std::uint8_t> whole;
  } pictures[] = {
      {"colour", EncodeJpeg(Noise(256, 256))},
      {"grey", EncodeRaw(256, 256, 1, JCS_GRAYSCALE, samples)},
  };
  for (const auto& p : pictures) {
    std::size_t scan = 0;
    while (!(p.whole[scan] == 0xFF && p.whole[scan + 1] == 0xDA)) ++scan;
    // This skips the first scan's marker and header, so `scan` points at its first data byte.
    scan += 2 + (std::size_t(p.whole[scan + 2]) << 8 | p.whole[scan + 3]);
    // The final two bytes, the end marker, are not counted as scan data.
    const std::size_t data = p.whole.size() - 2 - scan;
    // Over 20000 bytes of data keep the 10, 50 and 90 % points well inside the scan, with room for
    // the 10 bytes written there.
    ASSERT_GT(data, 20000u) << p.what;
    for (int percent : {10, 50, 90}) {
      std::vector<std::uint8_t> damaged = p.whole;
      // Five pairs FF 00, each read as eight one-bits after unstuffing, give the forty one-bits.
      const std::size_t at = scan + data * std::size_t(percent) / 100;
      for (std::size_t i = 0; i < 10; i += 2) {  // 0xFF stuffed as FF 00 in a scan
        damaged[at + i] = 0xFF;
        damaged[at + i + 1] = 0x00;
      }
      try {
        DecodeJpeg(damaged);
        ADD_FAILURE() << p.what << " damaged at " << percent << " %: loaded";
      } catch (const ImageFileError& e) {
        // Only the substring is required, since libjpeg's message may carry more text.
        EXPECT_NE(std::string(e.what()).find("Corrupt JPEG data"), std::string::npos) << e.what();
      }
    }
  }
}

// ---------------------------------------------------------------- PNG

// A PNG of any colour type and bit depth, written chunk by chunk (filter 0).
struct RawPng {
  // Width and height in pixels, the bit depth and the PNG colour type, written as given into IHDR.
  int width, height, bitDepth, colourType;
  // Each row's samples already packed at the bit depth, without the filter byte that Build adds.
  std::vector<std::vector<std::uint8_t>> rows;  // packed samples
  // PLTE and tRNS chunks are written only when not empty.
  std::vector<std::uint8_t> palette;            // PLTE
  std::vector<std::uint8_t> transparency;       // tRNS
};

// A PNG chunk: big-endian data length, the 4-byte type, the data, then the CRC-32 of type and
// data.
void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(std::uint8_t(v >> s));
  };
  put32(std::uint32_t(data.size()));
  // `start` marks the type's first byte, so the CRC leaves out the length, as PNG requires.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// Writes the signature, IHDR, the optional PLTE and tRNS, one IDAT of the zlib-compressed rows,
// and IEND.
std::vector<std::uint8_t> Build(const RawPng& png) {
  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> header;
  for (std::uint32_t v : {std::uint32_t(png.width), std::uint32_t(png.height)})
    for (int s = 24; s >= 0; s -= 8) header.push_back(std::uint8_t(v >> s));
  // IHDR ends with depth, colour type, then 0 for compression, filter and interlace: no
  // interlacing.
  header.insert(header.end(), {std::uint8_t(png.bitDepth), std::uint8_t(png.colourType), 0, 0, 0});
  Chunk(out, "IHDR", header);
  if (!png.palette.empty()) Chunk(out, "PLTE", png.palette);
  if (!png.transparency.empty()) Chunk(out, "tRNS", png.transparency);
  std::vector<std::uint8_t> raw;
  for (const auto& row : png.rows) {
    // Filter type 0 (none) in front of every row.
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  // compressBound is zlib's worst-case output size, so one buffer always holds the compressed
  // rows.
  std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
  uLongf size = uLongf(packed.size());
  compress(packed.data(), &size, raw.data(), uLong(raw.size()));
  packed.resize(size);
  Chunk(out, "IDAT", packed);
  Chunk(out, "IEND", {});
  return out;
}

TEST(PngCodec, EveryColourTypeAndDepthLoadsAsOpaqueRgb) {
  // The expected pixels are written as alpha, red, green, blue in hex: the RGB 10, 20, 30 is
  // expected as 0xFF0A141E. Anything transparent is expected as white 0xFFFFFFFF.
  const struct {
    const char* what;
    RawPng png;
    std::vector<Color32> expected;  // the first row
  } cases[] = {
      {"grey 1 bit", {4, 1, 1, 0, {{0b1010'0000}}, {}, {}},
       {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000}},
      {"grey 2 bits", {4, 1, 2, 0, {{0b00'01'10'11}}, {}, {}},
       {0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF}},
      {"grey 4 bits", {2, 1, 4, 0, {{0x0F}}, {}, {}}, {0xFF000000, 0xFFFFFFFF}},
      {"grey 8 bits", {2, 1, 8, 0, {{0x40, 0xC0}}, {}, {}}, {0xFF404040, 0xFFC0C0C0}},
      {"grey 16 bits", {2, 1, 16, 0, {{0x00, 0x00, 0xFF, 0xFF}}, {}, {}}, {0xFF000000, 0xFFFFFFFF}},
      {"rgb 8 bits", {2, 1, 8, 2, {{10, 20, 30, 200, 150, 100}}, {}, {}}, {0xFF0A141E, 0xFFC89664}},
      {"rgb 16 bits", {1, 1, 16, 2, {{0xFF, 0xFF, 0, 0, 0xFF, 0xFF}}, {}, {}}, {0xFFFF00FF}},
      {"palette 4 bits", {2, 1, 4, 3, {{0x10}}, {1, 2, 3, 250, 251, 252}, {}}, {0xFFFAFBFC, 0xFF010203}},
      {"palette with a transparent entry over white", {2, 1, 8, 3, {{0, 1}}, {9, 9, 9, 50, 60, 70}, {0}},
       {0xFFFFFFFF, 0xFF323C46}},
      {"grey and alpha", {2, 1, 8, 4, {{0x20, 0xFF, 0x20, 0x00}}, {}, {}}, {0xFF202020, 0xFFFFFFFF}},
      {"rgba: opaque kept, transparent over white", {2, 1, 8, 6, {{1, 2, 3, 255, 1, 2, 3, 0}}, {}, {}},
       {0xFF010203, 0xFFFFFFFF}},
      {"rgb with a tRNS colour", {2, 1, 8, 2, {{1, 2, 3, 4, 5, 6}}, {}, {0, 1, 0, 2, 0, 3}},
       {0xFFFFFFFF, 0xFF040506}},
  };
  for (const auto& c : cases) {
    const Bitmap32 b = DecodePng(Build(c.png));
    ASSERT_EQ(b.Width(), c.png.width) << c.what;
    for (std::size_t x = 0; x < c.expected.size(); ++x)
      EXPECT_EQ(b.Pixel(int(x), 0), c.expected[x]) << c.what << " pixel " << x << std::hex << " got 0x"
                                                    << b.Pixel(int(x), 0);
  }
}

// 16-bit samples are sRGB-encoded like 8-bit ones (most tools write no gAMA
// chunk): the value v loads as round(v / 257), in every colour type, and
// what is transparent is then laid over white as in an 8-bit file.
TEST(PngCodec, SixteenBitSamplesKeepTheirTones) {
  // (2v + 257) / 514 is v / 257 rounded to nearest: 128 gives 0 and 129 gives 1. 257 is odd, so no
  // v is exactly half-way.
  auto eight = [](unsigned v) { return (2 * v + 257) / 514; };  // never a tie
  auto big16 = [](std::vector<std::uint8_t>& row, unsigned v) {
    row.insert(row.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
  };
  // Every one of the 65536 levels, once; the colour channels differ.
  auto red = [](unsigned v) { return v; };
  auto green = [](unsigned v) { return 65535 - v; };
  // 7919 is odd, so v * 7919 mod 65536 visits every 16-bit level once, as red and green do.
  auto blue = [](unsigned v) { return v * 7919 % 65536; };
  // An 8-bit sample c of alpha a over white.
  auto over = [](unsigned c, unsigned a) { return (c * a + 255 * (255 - a) + 127) / 255; };
  const struct {
    const char* what;
    int colourType;
    // An alpha of 0 here means the file has no alpha channel, not a transparent one. 0x8080 is 257
    // * 128, so it loads as alpha 128.
    unsigned alpha;  // 16-bit; 0: none
  } cases[] = {{"grey", 0, 0},          {"grey and alpha", 4, 65535}, {"rgb", 2, 0},
               {"rgba", 6, 65535},      {"rgba half transparent", 6, 0x8080}};
  for (const auto& c : cases) {
    // 256 x 256 pixels with v = y * 256 + x hold every 16-bit value exactly once.
    RawPng png{256, 256, 16, c.colourType, {}, {}, {}};
    const bool grey = c.colourType == 0 || c.colourType == 4;
    for (unsigned y = 0; y < 256; ++y) {
      std::vector<std::uint8_t> row;
      for (unsigned x = 0; x < 256; ++x) {
        const unsigned v = y * 256 + x;
        if (grey) {
          big16(row, v);
        } else {
          big16(row, red(v)), big16(row, green(v)), big16(row, blue(v));
        }
        if (c.alpha) big16(row, c.alpha);
      }
      png.rows.push_back(std::move(row));
    }
    const Bitmap32 b = DecodePng(Build(png));
    int wrong = 0;
    for (unsigned v = 0; v < 65536; ++v) {
      const Color32 p = b.Pixel(int(v % 256), int(v / 256));
      const unsigned a = c.alpha ? eight(c.alpha) : 255;
      const Color32 expected = grey ? MakeColor32(over(eight(v), a), over(eight(v), a), over(eight(v), a))
                                    : MakeColor32(over(eight(red(v)), a), over(eight(green(v)), a),
                                                  over(eight(blue(v)), a));
      // Every wrong pixel is counted, but only the first three are reported.
      if (p != expected && ++wrong <= 3)
        ADD_FAILURE() << c.what << " level " << v << std::hex << ": 0x" << p << " instead of 0x" << expected;
    }
    EXPECT_EQ(wrong, 0) << c.what;
  }
}

// Under a limit of 256 MB more address space than the process holds, a
// decoder that first allocated the gigabyte its header claims would fail for
// memory; one that refuses first ends with its own error.
[[noreturn]] void DecodeUnderMemoryLimit(const std::function<Bitmap32()>& decode) {
  // The first field of /proc/self/statm is the process's total size in pages; 0 is used if it
  // cannot be read.
  long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  // The limit is the current address space plus 256 MB: room for decoding a small file, but not
  // for the claimed gigabyte.
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  const rlimit address{limit, limit};
  setrlimit(RLIMIT_AS, &address);
  try {
    decode();
  } catch (const ImageFileError&) {
    // In the death-test child the exit code tells the outcomes apart: 0 for the decoder's own
    // error, 1 for any other exception such as bad_alloc, 2 for a decode that returned. std::_Exit
    // skips atexit handlers and static destructors.
    std::_Exit(0);
  } catch (...) {
    std::_Exit(1);
  }
  std::_Exit(2);
}

TEST(DecoderLimits, ASizeTheDataCannotHoldIsRefusedBeforeAllocating) {
  // The "threadsafe" style runs the death test in a freshly started copy of the test binary, so
  // the memory limit applies only to that child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 16384 x 16384 pixels, the most the program takes, claimed by a few dozen bytes.
  const std::vector<std::uint8_t> png = Build(RawPng{16384, 16384, 8, 2, {{0, 0, 0}}, {}, {}});
  ASSERT_LT(png.size(), 100u);
  std::vector<std::uint8_t> jpeg = EncodeJpeg(Ramps(16, 16));
  std::size_t frame = 2;
  while (!(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;
  jpeg[frame + 5] = jpeg[frame + 7] = 0x40;  // height and width 0x4000
  jpeg[frame + 6] = jpeg[frame + 8] = 0x00;
  // 100 bytes are cut from the end, so the data is far too short for the claimed size.
  jpeg.resize(jpeg.size() - 100);

  const std::pair<const char*, std::function<Bitmap32()>> decoders[] = {{"png", [&] { return DecodePng(png); }},
                                                                         {"jpeg", [&] { return DecodeJpeg(jpeg); }}};
  for (const auto& [what, decode] : decoders) {
    // Exit code 0 means the decoder refused with ImageFileError under the memory limit, before
    // allocating for the claimed size.
    EXPECT_EXIT(DecodeUnderMemoryLimit(decode), ::testing::ExitedWithCode(0), "") << what;
    // Without a limit the same input must still be refused, with a too-short message or libjpeg's
    // premature-end message.
    try {
      decode();
      ADD_FAILURE() << what;
    } catch (const ImageFileError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.find("za krótki") != std::string::npos || message == "Premature end of JPEG file")
          << what << ": " << message;
    }
  }
}

TEST(PngCodec, SavesOpaqueRgbThatReadsBackExactly) {
  const Bitmap32 picture = Noise(31, 17);
  const std::vector<std::uint8_t> bytes = EncodePng(picture);
  // The signature (8), chunk length (4), type (4), width (4) and height (4) put the bit depth at
  // byte 24 and the colour type at 25.
  EXPECT_EQ(bytes[25], 2);  // IHDR colour type: RGB, no alpha
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(DecodePng(bytes), picture);
}

}  // namespace
}  // namespace plenvu

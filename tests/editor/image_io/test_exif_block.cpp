#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>

#include "editor/image_io/exif_block.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_markers.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

using testing::Ramps;
using testing::ReadAll;
using testing::TestData;

// Where a source entry's value lies, read from the block itself.
struct Located {
  std::uint32_t at, size;
};

std::uint32_t Get(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  const bool big = b[0] == 'M';
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint32_t(b[at + i]) << (8 * (big ? bytes - 1 - i : i));
  return v;
}

// The maker note's place in a block: the Exif IFD's 0x927C entry.
std::optional<Located> MakerNote(std::span<const std::uint8_t> tiff) {
  const std::uint32_t ifd0 = Get(tiff, 4, 4);
  auto find = [&](std::uint32_t ifd, std::uint16_t tag) -> std::optional<std::size_t> {
    const std::uint32_t n = Get(tiff, ifd, 2);
    for (std::uint32_t k = 0; k < n; ++k)
      if (Get(tiff, ifd + 2 + 12 * k, 2) == tag) return ifd + 2 + 12 * k;
    return std::nullopt;
  };
  const auto exif = find(ifd0, 0x8769);
  if (!exif) return std::nullopt;
  const auto note = find(Get(tiff, *exif + 8, 4), 0x927C);
  if (!note) return std::nullopt;
  return Located{Get(tiff, *note + 8, 4), Get(tiff, *note + 4, 4)};
}

std::vector<std::uint8_t> Payload(const std::string& name) {
  const std::vector<std::uint8_t> jpeg = ReadAll(TestData(name));
  const auto payload = JpegExifPayload(jpeg);
  return payload ? std::vector<std::uint8_t>(payload->begin(), payload->end()) : std::vector<std::uint8_t>();
}

// The changes a save makes, and more text than the source had room for.
void Mark(ExifBlock& block) {
  block.SetText(ExifIfd::Image, exif_tag::kModel, block.Text(ExifIfd::Image, exif_tag::kModel) + " + Plenvu");
  block.SetText(ExifIfd::Image, 0xFE50, "Mirvane Plenvu 1.2");
  block.SetText(ExifIfd::Image, exif_tag::kArtist, std::string(300, 'a'));
  block.SetShort(ExifIfd::Image, exif_tag::kOrientation, 1);
}

bool Contains(std::span<const std::uint8_t> haystack, std::span<const std::uint8_t> needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Every maker note of the test photos keeps its offset from the TIFF header
// and its bytes, whatever grows around it; exiv2 reads the rest as it was.
TEST(ExifBlock, MakerNotesStayWhereTheyWereWhileTheBlockGrows) {
  const std::vector<std::uint8_t> thumbnail = EncodeJpeg(testing::Noise(160, 120), 75, false);
  for (const char* name : {"canon_hdr_NO.jpg", "DSCN0010.jpg", "Panasonic_DMC-FZ30.jpg"}) {
    const std::vector<std::uint8_t> source = Payload(name);
    auto block = ExifBlock::Parse(source);
    ASSERT_TRUE(block) << name;
    Mark(*block);
    const std::vector<std::uint8_t> written = block->Write(thumbnail);
    const auto before = MakerNote(source), after = MakerNote(written);
    ASSERT_TRUE(before && after) << name;
    EXPECT_EQ(after->at, before->at) << name;
    EXPECT_EQ(after->size, before->size) << name;
    EXPECT_TRUE(std::equal(source.begin() + before->at, source.begin() + before->at + before->size,
                           written.begin() + after->at))
        << name;

    // exiv2 reads every other value as it was (some keys come twice).
    Exiv2::ExifData was, now;
    Exiv2::ExifParser::decode(was, source.data(), std::uint32_t(source.size()));
    Exiv2::ExifParser::decode(now, written.data(), std::uint32_t(written.size()));
    auto values = [](const Exiv2::ExifData& data) {
      std::vector<std::string> lines;
      for (const Exiv2::Exifdatum& d : data)
        if (d.groupName() != "Thumbnail" && d.key() != "Exif.Image.Model" && d.key() != "Exif.Image.Artist" &&
            d.key() != "Exif.Image.Orientation" && d.key() != "Exif.Image.0xfe50" && d.key() != "Exif.Image.ExifTag" &&
            d.key() != "Exif.Image.GPSTag" && d.key() != "Exif.Photo.InteroperabilityTag" &&
            d.key().find("Offset") == std::string::npos)
          lines.push_back(d.key() + "=" + d.toString());
      std::sort(lines.begin(), lines.end());
      return lines;
    };
    EXPECT_EQ(values(now), values(was)) << name;
    EXPECT_EQ(now["Exif.Image.Artist"].toString(), std::string(300, 'a')) << name;
    EXPECT_EQ(Exiv2::ExifThumbC(now).copy().size_, long(thumbnail.size())) << name;
  }
}

// The old thumbnail (the picture before its corrections) is gone from the
// block, its room reused: the block grows by no more than what was added.
TEST(ExifBlock, TheOldThumbnailLeavesNoTrace) {
  const std::vector<std::uint8_t> thumbnail = EncodeJpeg(Ramps(20, 15), 75, false);
  for (const char* name : {"canon_hdr_NO.jpg", "DSCN0010.jpg", "Panasonic_DMC-FZ30.jpg", "Canon_40D.jpg"}) {
    const std::vector<std::uint8_t> source = Payload(name);
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, source.data(), std::uint32_t(source.size()));
    const Exiv2::DataBuf old = Exiv2::ExifThumbC(data).copy();
    ASSERT_GT(old.size_, 1000) << name;
    auto block = ExifBlock::Parse(source);
    ASSERT_TRUE(block) << name;
    Mark(*block);
    const std::vector<std::uint8_t> written = block->Write(thumbnail);
    // Any 64 bytes of the old thumbnail's data.
    EXPECT_FALSE(Contains(written, std::span(old.pData_ + old.size_ / 2, 64))) << name;
    const std::size_t added = 300 + 40 + 20 + 4 * 12 + thumbnail.size() + 200;
    EXPECT_LT(written.size(), source.size() - std::size_t(old.size_) + added) << name;
  }
}

TEST(ExifBlock, ReadsAndWritesBothByteOrders) {
  for (bool big : {false, true}) {
    ExifBlock block;
    if (big) {
      // A bare big-endian block, as a camera may write it.
      const std::uint8_t header[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
      block = *ExifBlock::Parse(header);
    }
    block.SetText(ExifIfd::Image, exif_tag::kMake, "Test");
    block.SetShort(ExifIfd::Image, exif_tag::kOrientation, 6);
    block.SetLong(ExifIfd::Photo, exif_tag::kPixelXDimension, 70000);
    block.SetRational(ExifIfd::Image, exif_tag::kXResolution, 300, 1);
    const std::vector<std::uint8_t> written = block.Write({});
    EXPECT_EQ(written[0], big ? 'M' : 'I');
    auto again = ExifBlock::Parse(written);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Text(ExifIfd::Image, exif_tag::kMake), "Test");
    EXPECT_EQ(again->Number(ExifIfd::Image, exif_tag::kOrientation), 6u);
    EXPECT_EQ(again->Number(ExifIfd::Photo, exif_tag::kPixelXDimension), 70000u);
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, written.data(), std::uint32_t(written.size()));
    EXPECT_EQ(data["Exif.Image.Make"].toString(), "Test");
    EXPECT_EQ(data["Exif.Image.XResolution"].toString(), "300/1");
    EXPECT_EQ(data["Exif.Photo.PixelXDimension"].toString(), "70000");
  }
}

// Broken blocks are read as far as they go; what cannot be carried is named.
TEST(ExifBlock, DamagedBlocksAreReadAsFarAsTheyGo) {
  const std::vector<std::uint8_t> good = Payload("DSCN0010.jpg");
  const struct {
    const char* what;
    std::vector<std::uint8_t> tiff;
    bool readable;
  } cases[] = {
      {"empty", {}, false},
      {"no byte order", {'X', 'X', 42, 0, 8, 0, 0, 0}, false},
      {"IFD0 outside", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, false},
      {"IFD0 cut", {'I', 'I', 42, 0, 8, 0, 0, 0, 9, 0}, false},
      {"cut in the maker note", {good.begin(), good.begin() + 2000}, true},
      {"cut after IFD0", {good.begin(), good.begin() + 200}, true},
  };
  for (const auto& c : cases) {
    const auto block = ExifBlock::Parse(c.tiff);
    EXPECT_EQ(block.has_value(), c.readable) << c.what;
    if (!block) continue;
    EXPECT_FALSE(block->LeftOut().empty()) << c.what;
    // Written again, it reads without anything left out.
    const auto again = ExifBlock::Parse(block->Write({}));
    ASSERT_TRUE(again) << c.what;
    EXPECT_TRUE(again->LeftOut().empty()) << c.what << ": " << again->LeftOut().front();
    EXPECT_EQ(again->Text(ExifIfd::Image, exif_tag::kMake), "NIKON") << c.what;
  }
}

// A pointer to a sub-directory that holds no offset (found by the fuzzer).
TEST(ExifBlock, APointerWithoutItsOffsetIsLeftOut) {
  for (std::uint16_t type : {4, 13}) {
    const std::uint8_t tiff[] = {'M', 'M', 0,    42,   0, 0, 0, 8, 0, 1,  // IFD0 at 8, one entry:
                                 0x87, 0x69, 0, std::uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const auto block = ExifBlock::Parse(tiff);
    ASSERT_TRUE(block) << type;
    ASSERT_EQ(block->LeftOut().size(), 1u) << type;
    EXPECT_EQ(block->LeftOut().front(), "IFD0 0x8769: nieczytelny katalog Exif") << type;
    EXPECT_TRUE(ExifBlock::Parse(block->Write({})).has_value()) << type;
  }
}

// With no room to grow, the source's block is kept with the changes that
// fit where their old values were.
TEST(ExifBlock, WritingInPlaceNamesWhatDidNotFit) {
  const std::vector<std::uint8_t> source = Payload("DSCN0010.jpg");
  auto block = ExifBlock::Parse(source);
  ASSERT_TRUE(block);
  block->SetText(ExifIfd::Image, exif_tag::kMake, "NIK");  // shorter: fits
  Mark(*block);
  std::vector<std::uint16_t> notWritten;
  const std::vector<std::uint8_t> written = block->WriteInPlace(&notWritten);
  EXPECT_EQ(notWritten, (std::vector<std::uint16_t>{exif_tag::kModel, exif_tag::kArtist, 0xFE50}));
  EXPECT_LE(written.size(), source.size());
  const auto again = ExifBlock::Parse(written);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Text(ExifIfd::Image, exif_tag::kMake), "NIK");
  EXPECT_EQ(again->Text(ExifIfd::Image, exif_tag::kModel), "COOLPIX P6000");
  EXPECT_EQ(again->Number(ExifIfd::Image, exif_tag::kOrientation), 1u);
  EXPECT_FALSE(again->Has(ExifIfd::Image, 0xFE50));
  const auto before = MakerNote(source), after = MakerNote(written);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->at, before->at);
}

}  // namespace
}  // namespace plenvu

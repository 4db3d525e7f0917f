/*
 * Tests how container lists are written and read: a string list's round trip through a file and
 * its header bytes, a bitmap item's pixel format, the message every failed load gives, the 16-bit
 * limit on idents, and the table of signatures and extensions. ReadAll and WriteAll move raw file
 * bytes, so a saved file can be damaged before it is loaded.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/vendor_controls/temp_folder.h"
#include "vendor_controls/startup/vnd_container.h"

namespace plenvu::vendor {
namespace {

using testing::TempFolder;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Returns the VendorError's message, or "(no error)" when the action throws nothing. Other
// exceptions pass through.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const VendorError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(ListFile, StringListRoundTripWithSignature) {
  TempFolder folder;
  const std::string path = folder / "texts.txt";
  TVNDStringList list;
  auto& plain = static_cast<TVNDStringListItem&>(list.Add());
  plain.Description = "Pierwsza";
  plain.Ident = 1200;
  plain.Items = {"jeden", "", "trzy"};
  auto& packed = static_cast<TVNDStringListItem&>(list.Add());
  packed.Compressed = true;
  packed.Items.assign(200, "ta sama linia");
  list.Add();  // nothing but its flags byte
  list.SaveToFile(path);

  const Bytes bytes = ReadAll(path);
  // The header is a length byte of 8, the eight-character signature, the item count 3 as a 32-bit
  // little-endian value, then the first item's flags byte.
  const Bytes head{8, 'V', 'N', 'D', 'S', 'L', 'L', '3', '0', 3, 0, 0, 0, 0x0E};
  ASSERT_GT(bytes.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));

  TVNDStringList loaded;
  loaded.LoadFromFile(path);
  ASSERT_EQ(loaded.Count(), 3u);
  const auto& a = static_cast<TVNDStringListItem&>(loaded.Item(0));
  EXPECT_EQ(a.Description, "Pierwsza");
  EXPECT_EQ(a.Ident, 1200);
  EXPECT_EQ(a.Items, plain.Items);
  const auto& b = static_cast<TVNDStringListItem&>(loaded.Item(1));
  EXPECT_TRUE(b.Compressed);
  EXPECT_EQ(b.Items, packed.Items);
  EXPECT_TRUE(static_cast<TVNDStringListItem&>(loaded.Item(2)).Items.empty());
}

TEST(ListFile, BitmapPixelFormatTravelsInTheFlags) {
  TVNDBitmapList list;
  const PixelFormat formats[] = {PixelFormat::spfDefault, PixelFormat::spfMono, PixelFormat::spf4bit,
                                 PixelFormat::spf8bit};
  for (PixelFormat f : formats) {
    auto& item = static_cast<TVNDBitmapListItem&>(list.Add());
    item.Format = f;
    item.Bitmap = {'B', 'M', 1, 2, 3};
  }
  // WriteItems and ReadItems handle only the items, without the file header.
  ByteWriter out;
  list.WriteItems(out);
  TVNDBitmapList copy;
  ByteReader in(out.Bytes());
  copy.ReadItems(in);
  for (std::size_t i = 0; i < std::size(formats); ++i)
    EXPECT_EQ(static_cast<TVNDBitmapListItem&>(copy.Item(i)).Format, formats[i]) << i;
}

TEST(ListFile, UnreadableFilesSayCannotOpen) {
  TempFolder folder;
  TVNDWaveList waves;
  // A wave list's file carries a different signature, so it cannot load as a string list.
  waves.SaveToFile(folder / "sounds.wav");
  TVNDStringList strings;
  strings.Add();
  strings.SaveToFile(folder / "good.txt");
  Bytes truncated = ReadAll(folder / "good.txt");
  truncated.pop_back();
  WriteAll(folder / "truncated.txt", truncated);
  Bytes hugeCount = ReadAll(folder / "good.txt");
  // Bytes 9 to 12 hold the count, so this sets its top byte and claims far more items than the
  // file has.
  hugeCount[12] = 0x7F;
  WriteAll(folder / "huge.txt", hugeCount);

  const std::string cases[] = {folder / "sounds.wav", folder / "missing.txt", folder / "truncated.txt",
                               folder / "huge.txt"};
  for (const std::string& path : cases) {
    TVNDStringList list;
    list.Add();
    // Every kind of failure gives the same message, naming the path.
    EXPECT_EQ(MessageOf([&] { list.LoadFromFile(path); }), "Cannot open file " + path);
    EXPECT_EQ(list.Count(), 1u) << "a failed load keeps the list";
  }
}

TEST(ListFile, IdentOutsideSixteenBitsIsRejected) {
  ByteWriter out;
  // A count of 1, one flags byte, then an ident of 70000, above the 65535 that 16 bits hold.
  out.Int32(1);
  out.Byte(0x04);
  out.Int32(70000);
  TVNDStringList list;
  ByteReader in(out.Bytes());
  EXPECT_THROW(list.ReadItems(in), VendorError);
}

TEST(ListFile, SignatureTable) {
  const char* expected[][2] = {{"VNDIML30", "iml"}, {"VNDBML30", "bmp"}, {"VNDWVL30", "wav"},
                               {"VNDSLL30", "txt"}, {"VNDGLL50", "*"},   {"VNDRTL50", "rtf"}};
  // ListKind values 0 to 5 map in order to the expected rows.
  for (int kind = 0; kind < 6; ++kind) {
    EXPECT_EQ(FormatOf(ListKind(kind)).signature, expected[kind][0]);
    EXPECT_EQ(FormatOf(ListKind(kind)).extension, expected[kind][1]);
  }
}

}  // namespace
}  // namespace plenvu::vendor

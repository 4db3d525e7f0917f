/*
 * Builds a whole uncompressed RGB TIFF file in memory from a Bitmap32. EncodeTiff first checks the
 * size limits. It then writes a fixed 40-byte head: the file header, the two resolution rationals,
 * the BitsPerSample array and the Software string. Next it fills one strip with an RGB triple per
 * pixel, and it appends the directory last. LittleEndianWriter only appends bytes; the strip is
 * filled through a pointer after the vector has been grown to its end.
 */
#include "editor/image_io/tiff_writer.h"

#include <array>
#include <cstring>
#include <limits>

#include "editor/image_io/image_file_error.h"

namespace plenvu {

namespace {

enum Type : std::uint16_t { kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// These are the offsets that entries point to for values too big for the entry itself. The header
// ends at 8, each rational takes 8 bytes, the three shorts take 6 and the string takes 10, so the
// strip starts at 40.
constexpr std::uint32_t kXResolutionAt = 8;
constexpr std::uint32_t kYResolutionAt = 16;
constexpr std::uint32_t kBitsPerSampleAt = 24;
constexpr std::uint32_t kSoftwareAt = 30;
constexpr std::uint32_t kStripAt = 40;
// Nine characters and the terminating zero TIFF asks of ASCII fields.
constexpr char kSoftware[10] = "PlenvuPro";
constexpr std::uint32_t kEntryCount = 15;
// Works out as 2 + 15 * 12 + 4 = 186 bytes: the count, 12 bytes per entry, then the next-directory
// offset.
constexpr std::uint32_t kDirectorySize = 2 + kEntryCount * 12 + 4;

// Holds one 12-byte directory entry. The value field is the data itself when it fits in four
// bytes, and otherwise an offset into the head.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;  // SHORT values sit in the field's first two bytes
};

// U32 writes its low half first, so U32(42) appends 2A 00 00 00.
class LittleEndianWriter {
 public:
  explicit LittleEndianWriter(std::size_t size) { bytes_.reserve(size); }
  void U16(std::uint32_t v) {
    bytes_.push_back(std::uint8_t(v));
    bytes_.push_back(std::uint8_t(v >> 8));
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> EncodeTiff(const Bitmap32& picture) {
  if (picture.Empty()) throw ImageFileError("pusty obraz");
  if (picture.Width() > kTiffMaxSide || picture.Height() > kTiffMaxSide)
    throw ImageFileError("obraz jest za duży dla pliku TIFF: bok może mieć najwyżej 65535 pikseli");
  const std::uint32_t width = std::uint32_t(picture.Width());
  const std::uint32_t height = std::uint32_t(picture.Height());
  // Computed in 64 bits because 3 * 65535 * 65535 is past the 32-bit range. For a 100 x 50 picture
  // this is 15000, so the directory starts at 15040.
  const std::uint64_t stripSize = 3ull * width * height;
  const std::uint64_t directoryAt = kStripAt + stripSize;
  // TIFF offsets are 32-bit, so the whole file, directory included, must fit. Passing this check
  // also makes the uint32 casts of stripSize and directoryAt exact.
  if (directoryAt + kDirectorySize > std::numeric_limits<std::uint32_t>::max())
    throw ImageFileError("obraz jest za duży dla pliku TIFF: plik przekroczyłby 4 GB");

  const std::array<Entry, kEntryCount> entries{{
      {254, kLong, 1, 0},                  // NewSubfileType
      {256, kShort, 1, width},             // ImageWidth
      {257, kShort, 1, height},            // ImageLength
      {258, kShort, 3, kBitsPerSampleAt},  // BitsPerSample 8, 8, 8
      {259, kShort, 1, 1},                 // Compression: none
      {262, kShort, 1, 2},                 // PhotometricInterpretation: RGB
      {273, kLong, 1, kStripAt},           // StripOffsets
      {277, kShort, 1, 3},                 // SamplesPerPixel
      {278, kLong, 1, height},             // RowsPerStrip
      {279, kLong, 1, std::uint32_t(stripSize)},  // StripByteCounts
      {282, kRational, 1, kXResolutionAt},        // XResolution
      {283, kRational, 1, kYResolutionAt},        // YResolution
      {284, kShort, 1, 1},                        // PlanarConfiguration: chunky
      {296, kShort, 1, 2},                        // ResolutionUnit: inch
      {305, kAscii, sizeof kSoftware, kSoftwareAt},  // Software
  }};

  LittleEndianWriter out(std::size_t(directoryAt + kDirectorySize));
  out.Bytes("II", 2);
  out.U16(42);
  out.U32(std::uint32_t(directoryAt));
  for (int i = 0; i < 2; ++i) {  // X and Y resolution: 877 / 10
    out.U32(877);
    out.U32(10);
  }
  for (int i = 0; i < 3; ++i) out.U16(8);
  out.Bytes(kSoftware, sizeof kSoftware);

  std::vector<std::uint8_t>& bytes = out.bytes();
  // The head filled exactly 40 bytes, so this leaves the strip as zeroed bytes from offset 40,
  // which the loop then overwrites.
  bytes.resize(kStripAt + stripSize);
  std::uint8_t* strip = bytes.data() + kStripAt;
  for (int y = 0; y < picture.Height(); ++y) {
    const Color32* row = picture.Scanline(y);
    for (int x = 0; x < picture.Width(); ++x, strip += 3) {
      strip[0] = std::uint8_t(RedOf(row[x]));
      strip[1] = std::uint8_t(GreenOf(row[x]));
      strip[2] = std::uint8_t(BlueOf(row[x]));
    }
  }

  out.U16(kEntryCount);
  for (const Entry& e : entries) {
    out.U16(e.tag);
    out.U16(e.type);
    out.U32(e.count);
    // A single SHORT fills the first two bytes of the value field, followed by two zero bytes.
    // BitsPerSample, a SHORT with count 3, takes the other branch with its offset 24.
    if (e.type == kShort && e.count == 1) {
      out.U16(e.value);
      out.U16(0);
    } else {
      out.U32(e.value);
    }
  }
  out.U32(0);  // no next directory
  return std::move(bytes);
}

}  // namespace plenvu

/*
 * Reads the first image file directory of a little-endian TIFF into a TiffDirectory.
 * ParseTiffDirectory checks the header and that the entry table lies inside the file, then walks
 * the 12-byte entries. A table maps each scalar tag to the field that takes its first value
 * through FirstValue, while the strip and colour-map tags take whole arrays through ReadValues.
 * Read16 and Read32 check no bounds, so each caller proves its offsets lie inside the file before
 * reading.
 */
#include "editor/image_io/tiff_directory.h"

namespace plenvu {

namespace {

enum Tag : std::uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kFillOrder = 266,
  kStripOffsets = 273,
  kOrientation = 274,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kPlanarConfiguration = 284,
  kPredictor = 317,
  kColorMap = 320,
};

// Only these integer types are read; any other type has size 0, which makes ReadValues and
// FirstValue give nothing.
enum Type : std::uint16_t { kByte = 1, kShort = 3, kLong = 4 };

constexpr std::size_t kEntrySize = 12;

std::uint16_t Read16(std::span<const std::uint8_t> file, std::size_t at) {
  return std::uint16_t(file[at] | file[at + 1] << 8);
}
std::uint32_t Read32(std::span<const std::uint8_t> file, std::size_t at) {
  return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
         std::uint32_t(file[at + 3]) << 24;
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::size_t valueField;  // file position of the 4-byte value or offset field
};

std::size_t TypeSize(std::uint16_t type) {
  switch (type) {
    case kByte: return 1;
    case kShort: return 2;
    case kLong: return 4;
    default: return 0;
  }
}

// The values of an integer entry: inside the value field when they fit in its
// four bytes, else at the offset it holds. Empty when the type is not an
// integer type or the values reach past the file's end.
std::vector<std::uint32_t> ReadValues(std::span<const std::uint8_t> file, const Entry& entry) {
  const std::size_t size = TypeSize(entry.type);
  if (size == 0 || entry.count == 0) return {};
  const std::uint64_t bytes = std::uint64_t(size) * entry.count;
  std::uint64_t at = entry.valueField;
  // Two SHORTs (4 bytes) sit in the field itself; three (6 bytes) lie at the offset read from it.
  // The 64-bit sum below keeps an offset near 4 GiB from wrapping past the check.
  if (bytes > 4) at = Read32(file, entry.valueField);
  if (at + bytes > file.size()) return {};
  std::vector<std::uint32_t> values(entry.count);
  for (std::uint32_t i = 0; i < entry.count; ++i, at += size) {
    switch (entry.type) {
      case kByte: values[i] = file[at]; break;
      case kShort: values[i] = Read16(file, at); break;
      default: values[i] = Read32(file, at); break;
    }
  }
  return values;
}

// First value only, without reading a whole array.
std::optional<std::uint32_t> FirstValue(std::span<const std::uint8_t> file, const Entry& entry) {
  // For an array too big for the field, the copy is pointed at its first element, whose single
  // value then fits four bytes and is read in place; a count of 1 keeps ReadValues from reading
  // the rest.
  Entry first = entry;
  if (TypeSize(entry.type) * std::uint64_t(entry.count) > 4) {
    const std::uint32_t at = Read32(file, entry.valueField);
    if (std::uint64_t(at) + TypeSize(entry.type) > file.size()) return std::nullopt;
    first.valueField = at;
  }
  first.count = 1;
  auto values = ReadValues(file, first);
  if (values.empty()) return std::nullopt;
  return values[0];
}

}  // namespace

std::optional<TiffDirectory> ParseTiffDirectory(std::span<const std::uint8_t> file) {
  // Only little-endian files are read.
  if (file.size() < 8 || file[0] != 'I' || file[1] != 'I' || file[2] != 42 || file[3] != 0) return std::nullopt;
  const std::uint32_t offset = Read32(file, 4);
  // The two-byte entry count must lie inside the file before it is read, and every entry it
  // announces must lie inside before any is read; end is also where the next directory's offset
  // sits.
  if (std::uint64_t(offset) + 2 > file.size()) return std::nullopt;
  const std::uint16_t count = Read16(file, offset);
  const std::uint64_t end = std::uint64_t(offset) + 2 + std::uint64_t(count) * kEntrySize;
  if (end > file.size()) return std::nullopt;

  TiffDirectory directory;
  // Scalar fields: where each entry's first value goes.
  const struct {
    Tag tag;
    std::uint32_t TiffDirectory::*field;
  } scalars[] = {
      {kImageWidth, &TiffDirectory::width},
      {kImageLength, &TiffDirectory::height},
      {kBitsPerSample, &TiffDirectory::bitsPerSample},
      {kCompression, &TiffDirectory::compression},
      {kPhotometric, &TiffDirectory::photometric},
      {kFillOrder, &TiffDirectory::fillOrder},
      {kOrientation, &TiffDirectory::orientation},
      {kSamplesPerPixel, &TiffDirectory::samplesPerPixel},
      {kRowsPerStrip, &TiffDirectory::rowsPerStrip},
      {kPlanarConfiguration, &TiffDirectory::planarConfiguration},
  };

  // A tag that appears twice leaves the later entry's values.
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::size_t at = offset + 2 + std::size_t(i) * kEntrySize;
    const Entry entry{Read16(file, at), Read16(file, at + 2), Read32(file, at + 4), at + 8};
    bool scalar = false;
    for (const auto& s : scalars) {
      if (s.tag != entry.tag) continue;
      scalar = true;
      const auto value = FirstValue(file, entry);
      // A scalar tag whose first value cannot be read, including one of a type other than BYTE,
      // SHORT or LONG, fails the whole parse.
      if (!value) return std::nullopt;
      directory.*s.field = *value;
    }
    if (scalar) continue;
    switch (entry.tag) {
      case kPredictor: {
        const auto value = FirstValue(file, entry);
        // A missing or unreadable predictor counts as none rather than failing.
        directory.horizontalPredictor = value && *value == 2;
        break;
      }
      case kStripOffsets:
        directory.stripOffsets = ReadValues(file, entry);
        // An empty array, from a zero count, an unknown type or values past the file's end, fails
        // the parse.
        if (directory.stripOffsets.empty()) return std::nullopt;
        break;
      case kStripByteCounts:
        directory.stripByteCounts = ReadValues(file, entry);
        if (directory.stripByteCounts.empty()) return std::nullopt;
        break;
      case kColorMap: {
        const auto values = ReadValues(file, entry);
        // An unreadable colour map stays empty instead of failing; each value is narrowed to 16
        // bits.
        directory.colorMap.assign(values.begin(), values.end());
        break;
      }
      default: break;
    }
  }
  // Left 0 when the four bytes after the entries lie past the file's end.
  if (end + 4 <= file.size()) directory.nextDirectory = Read32(file, std::size_t(end));
  return directory;
}

}  // namespace plenvu

/*
 * Decodes uncompressed or LZW-compressed strip TIFFs into a Bitmap32. ReadTiff takes the directory
 * from ParseTiffDirectory, refuses layouts Supported does not know, and builds a colour table for
 * pictures of up to 8 bits per pixel. It bounds the raster by what the strips could decode to,
 * unpacks each strip into a raw raster, marks only whole rows as placed, and converts the placed
 * rows to colours. LoadTiffFile wraps it for a file on disk, throwing when the file or the picture
 * is incomplete.
 */
#include "editor/image_io/tiff_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "editor/image_io/file_bytes.h"
#include "editor/image_io/image_file_error.h"
#include "editor/image_io/tiff_directory.h"
#include "editor/image_io/tiff_lzw.h"

namespace plenvu {

namespace {

constexpr std::uint32_t kUncompressed = 1;
constexpr std::uint32_t kLzw = 5;
constexpr std::uint32_t kWhiteIsZero = 0;
constexpr std::uint32_t kBlackIsZero = 1;
constexpr std::uint32_t kRgb = 2;
constexpr std::uint32_t kPalette = 3;

// An LZW code of at least 9 bits yields at most one table string (under 4096
// bytes): a bound on what a strip can decode to, checked before allocating.
constexpr std::uint64_t kLzwMaxExpansion = 4096;

// The pixel layouts the reader knows.
bool Supported(const TiffDirectory& d) {
  if (d.compression != kUncompressed && d.compression != kLzw) return false;
  // Several samples per pixel are read only when stored interleaved (planar configuration 1).
  if (d.samplesPerPixel > 1 && d.planarConfiguration != 1) return false;
  if (d.samplesPerPixel == 1)
    return (d.bitsPerSample == 1 || d.bitsPerSample == 4 || d.bitsPerSample == 8) &&
           (d.photometric == kWhiteIsZero || d.photometric == kBlackIsZero || d.photometric == kPalette);
  return (d.samplesPerPixel == 3 || d.samplesPerPixel == 4) && d.bitsPerSample == 8 && d.photometric == kRgb;
}

// Colours of the 2^bits indices of a grey or palette picture. Greys span 0..255
// evenly (4 bits: 17 k); palette entries are 16-bit, 65535 being full intensity.
std::optional<std::vector<Color32>> ColourTable(const TiffDirectory& d) {
  const std::size_t entries = std::size_t(1) << d.bitsPerSample;
  // 1 bit gives a step of 255, 4 bits 17 and 8 bits 1; WhiteIsZero runs the same greys downwards.
  const unsigned step = 255 / unsigned(entries - 1);
  std::vector<Color32> table(entries);
  if (d.photometric == kPalette) {
    // Red, green and blue tables of `entries` values each must all be present.
    if (d.colorMap.size() < 3 * entries) return std::nullopt;
    // 65535 / 257 is 255 exactly; 32768 / 257, about 127.5, rounds to 128.
    auto level = [](std::uint16_t c) { return unsigned(std::nearbyint(c / 257.0)); };
    for (std::size_t k = 0; k < entries; ++k)
      table[k] = MakeColor32(level(d.colorMap[k]), level(d.colorMap[entries + k]),
                             level(d.colorMap[2 * entries + k]));
    return table;
  }
  for (std::size_t k = 0; k < entries; ++k) {
    const unsigned grey = d.photometric == kWhiteIsZero ? 255 - unsigned(k) * step : unsigned(k) * step;
    table[k] = MakeColor32(grey, grey, grey);
  }
  return table;
}

// FillOrder 2 stores the bits of every byte lowest first.
constexpr std::array<std::uint8_t, 256> kReversedBits = [] {
  std::array<std::uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned r = 0;
    // Bit i moves to bit 7 - i, so 0x01 becomes 0x80.
    for (int i = 0; i < 8; ++i) r |= ((b >> i) & 1u) << (7 - i);
    table[b] = std::uint8_t(r);
  }
  return table;
}();

// Undoes horizontal differencing: every sample adds the same sample of the pixel before.
void UndoPredictor(std::uint8_t* row, std::size_t rowBytes, std::size_t samples) {
  // Sums wrap at 256: one-sample bytes 10, 5, 250 become 10, 15, 9.
  for (std::size_t i = samples; i < rowBytes; ++i) row[i] = std::uint8_t(row[i] + row[i - samples]);
}

void ConvertRow(const std::uint8_t* in, Color32* out, int width, std::uint32_t bitsPerPixel,
                const std::vector<Color32>& table) {
  switch (bitsPerPixel) {
    case 24:
      for (int x = 0; x < width; ++x, in += 3) out[x] = MakeColor32(in[0], in[1], in[2]);
      break;
    case 32:
      // The fourth sample is skipped: only red, green and blue are kept.
      for (int x = 0; x < width; ++x, in += 4) out[x] = MakeColor32(in[0], in[1], in[2]);
      break;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = table[in[x]];
      break;
    default: {
      // 1 or 4 bits, the first pixel in the highest bits of each byte.
      const unsigned perByte = 8 / bitsPerPixel;
      const unsigned mask = (1u << bitsPerPixel) - 1;
      for (int x = 0; x < width; ++x) {
        // For 4 bits, x = 0 takes shift 4 and x = 1 shift 0; for 1 bit, x = 0 takes shift 7.
        const unsigned shift = 8 - bitsPerPixel * (unsigned(x) % perByte + 1);
        out[x] = table[(in[unsigned(x) / perByte] >> shift) & mask];
      }
    }
  }
}

// The bytes of strip s that lie inside the file (all up to the file's end when
// the byte counts are missing).
std::span<const std::uint8_t> StripData(std::span<const std::uint8_t> file, const TiffDirectory& d, std::size_t s) {
  const std::uint64_t offset = d.stripOffsets[s];
  // An offset past the file's end gives an empty strip; a count is clipped to the bytes that
  // remain.
  if (offset >= file.size()) return {};
  const std::uint64_t available = file.size() - offset;
  const std::uint64_t count = s < d.stripByteCounts.size() ? d.stripByteCounts[s] : available;
  return file.subspan(std::size_t(offset), std::size_t(std::min(count, available)));
}

}  // namespace

TiffReadResult ReadTiff(std::span<const std::uint8_t> file) {
  TiffReadResult result;
  const auto directory = ParseTiffDirectory(file);
  if (!directory || !Supported(*directory)) return result;
  const TiffDirectory& d = *directory;
  if (d.width == 0 || d.height == 0 || d.stripOffsets.empty()) return result;
  if (std::uint64_t(d.width) * d.height > std::uint64_t(kMaxImagePixels)) return result;
  std::vector<Color32> table;
  if (d.BitsPerPixel() <= 8) {
    auto colours = ColourTable(d);
    if (!colours) return result;
    table = std::move(*colours);
  }

  const std::uint32_t bitsPerPixel = d.BitsPerPixel();
  // Rows are padded to whole bytes: 10 pixels at 1 bit take 2 bytes.
  const std::size_t rowBytes = (std::size_t(d.width) * bitsPerPixel + 7) / 8;
  // A RowsPerStrip of 0 is read as one strip for the whole picture, and the default 0xFFFFFFFF is
  // clamped to the height.
  const std::uint64_t rowsPerStrip = d.rowsPerStrip == 0 ? d.height : std::min(d.rowsPerStrip, d.height);
  const std::size_t strips = d.stripOffsets.size();

  // What the strips can hold at most, before anything is allocated.
  std::uint64_t stripBytes = 0;
  for (std::size_t s = 0; s < strips; ++s) stripBytes += StripData(file, d, s).size();
  const std::uint64_t expansion = d.compression == kLzw ? kLzwMaxExpansion : 1;
  // Example: LZW strips totalling 1000 bytes decode to at most 4,096,000 bytes, so a larger raster
  // is refused before allocation; uncompressed strips must hold every byte.
  if (std::uint64_t(rowBytes) * d.height > stripBytes * expansion) return result;

  std::vector<std::uint8_t> raster(rowBytes * d.height);
  std::vector<bool> placed(d.height, false);
  std::vector<std::uint8_t> reversed;
  for (std::size_t s = 0; s < strips; ++s) {
    const std::uint64_t firstRow = s * rowsPerStrip;
    // Strips past the last row are ignored.
    if (firstRow >= d.height) break;
    const std::size_t rows = std::size_t(std::min<std::uint64_t>(rowsPerStrip, d.height - firstRow));
    std::span<const std::uint8_t> data = StripData(file, d, s);
    // Bit order is reversed before either decompression, in a buffer reused across strips.
    if (d.fillOrder == 2) {
      reversed.resize(data.size());
      std::transform(data.begin(), data.end(), reversed.begin(), [](std::uint8_t b) { return kReversedBits[b]; });
      data = reversed;
    }
    const std::span<std::uint8_t> target(raster.data() + firstRow * rowBytes, rows * rowBytes);
    std::size_t written;
    if (d.compression == kUncompressed) {
      written = std::min(data.size(), target.size());
      std::copy_n(data.begin(), written, target.begin());
    } else {
      written = DecodeLzwStrip(data, target).written;
    }
    // A partly written last row stays unplaced, and the predictor is undone only over complete
    // rows.
    const std::size_t complete = written / rowBytes;
    for (std::size_t r = 0; r < complete; ++r) {
      if (d.compression == kLzw && d.horizontalPredictor && d.bitsPerSample == 8)
        UndoPredictor(target.data() + r * rowBytes, rowBytes, d.samplesPerPixel);
      placed[firstRow + r] = true;
    }
  }

  result.picture.SetSize(int(d.width), int(d.height));
  for (std::uint32_t y = 0; y < d.height; ++y) {
    // Rows no strip filled are neither converted nor counted in rowsPlaced.
    if (!placed[y]) continue;
    ConvertRow(raster.data() + y * rowBytes, result.picture.Scanline(int(y)), int(d.width), bitsPerPixel, table);
    ++result.rowsPlaced;
  }
  return result;
}

Bitmap32 LoadTiffFile(const std::string& path) {
  const FileBytes file = ReadFileBytesPartial(path);
  // A file not read whole is refused before decoding; a picture ReadTiff did not report Complete
  // is refused after it.
  if (!file.complete) throw ImageFileError(kTiffShortReadMessage, kTiffShortReadCaption);
  TiffReadResult read = ReadTiff(file.bytes);
  if (!read.Complete()) throw ImageFileError(kTiffFailedMessage, kTiffFailedCaption);
  return std::move(read.picture);
}

}  // namespace plenvu

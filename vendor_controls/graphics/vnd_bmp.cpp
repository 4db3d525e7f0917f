/*
 * Converts between VndBitmap and the bytes of a BMP file. EncodeBmp writes a 40-byte info header
 * and 24-bit bottom-up rows padded to four bytes. DecodeBmp checks every header field against the
 * file's declared length before it reads any pixel. BmpImageSize lets a caller find where one BMP
 * ends inside a longer buffer. LE and PutLE handle the little-endian fields, and both directions
 * share RowStride, so the padding agrees.
 */
#include "vendor_controls/graphics/vnd_bmp.h"

#include <cstdlib>
#include <string>

#include "vendor_controls/vnd_error.h"

namespace plenvu::vendor {

namespace {

constexpr std::size_t FileHeaderSize = 14, InfoHeaderSize = 40;
// The largest picture read: far beyond anything the library keeps, small enough that a damaged header
// cannot ask for gigabytes.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 26;

[[noreturn]] void Fail(const std::string& why) { throw VendorError("Nieprawidłowy obraz BMP: " + why); }

// Reads `bytes` bytes, least significant first, without bounds checks: callers must have checked
// that at + bytes lies inside `in`.
std::uint32_t LE(std::span<const std::uint8_t> in, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint32_t{in[at + i]} << (8 * i);
  return value;
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Rounds the row's bits up to a multiple of 32. For example, width 5 at 24 bits is 120 bits,
// giving 16 bytes; width 10 at 1 bit gives 4 bytes.
std::size_t RowStride(std::int64_t width, int bits) { return std::size_t((width * bits + 31) / 32 * 4); }

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const VndBitmap& bitmap) {
  const std::size_t stride = RowStride(bitmap.Width(), 24);
  const std::size_t pixelBytes = stride * std::size_t(bitmap.Height());
  const std::size_t fileSize = FileHeaderSize + InfoHeaderSize + pixelBytes;
  // The file size field has four bytes; this keeps it below 2^31.
  if (fileSize > 0x7FFFFFFF) throw VendorError("Obraz zbyt duży do zapisu jako BMP.");
  std::vector<std::uint8_t> out{'B', 'M'};
  out.reserve(fileSize);
  PutLE(out, std::uint32_t(fileSize), 4);
  PutLE(out, 0, 4);  // two reserved words
  PutLE(out, FileHeaderSize + InfoHeaderSize, 4);
  PutLE(out, InfoHeaderSize, 4);
  PutLE(out, std::uint32_t(bitmap.Width()), 4);
  PutLE(out, std::uint32_t(bitmap.Height()), 4);  // positive: bottom-up
  PutLE(out, 1, 2);                                 // planes
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);  // uncompressed
  PutLE(out, std::uint32_t(pixelBytes), 4);
  PutLE(out, 2835, 4);  // 72 dots per inch, in dots per metre
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);  // colours used
  PutLE(out, 0, 4);  // colours important
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const std::size_t rowStart = out.size();
    for (int x = 0; x < bitmap.Width(); ++x) {
      const VndColour c = bitmap.Pixel(x, y);
      // Pixels are stored blue, green, red, the low byte of 0x00RRGGBB first.
      out.insert(out.end(), {std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16)});
    }
    // Pads the row with zeros up to the stride; width 5 gives 15 bytes plus one zero.
    out.resize(rowStart + stride, 0);
  }
  return out;
}

std::size_t BmpImageSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < FileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') Fail("brak nagłówka \"BM\"");
  const std::size_t size = LE(bytes, 2, 4);
  // Anything shorter than both headers cannot hold an image.
  if (size < FileHeaderSize + InfoHeaderSize) Fail("za mały rozmiar pliku");
  return size;
}

VndBitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
  const std::size_t fileSize = BmpImageSize(bytes);
  if (fileSize > bytes.size()) Fail("obraz niepełny");
  // Bytes past the declared size are ignored; every later bound uses fileSize.
  bytes = bytes.first(fileSize);
  const std::size_t headerSize = LE(bytes, 14, 4);
  // With a header of at least 40 bytes inside the file, the fixed fields read below, up to offset
  // 54, are in range.
  if (headerSize < InfoHeaderSize || headerSize > fileSize - FileHeaderSize) Fail("nieznany nagłówek");
  // Fields are signed 32-bit; a negative height means rows run top-down.
  const auto width = std::int64_t(std::int32_t(LE(bytes, 18, 4)));
  const auto height = std::int64_t(std::int32_t(LE(bytes, 22, 4)));
  const int planes = int(LE(bytes, 26, 2)), bits = int(LE(bytes, 28, 2));
  const std::uint32_t compression = LE(bytes, 30, 4), coloursUsed = LE(bytes, 46, 4);
  if (planes != 1 || compression != 0) Fail("obsługiwane są tylko obrazy nieskompresowane");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) Fail("nieobsługiwana liczba bitów");
  const std::int64_t rows = std::llabs(height);
  // Widened to 64 bits, the product cannot overflow. Keeping it at most 2^26 with rows at least 1
  // also keeps int(width) in range.
  if (width <= 0 || rows == 0 || width * rows > MaxPixels) Fail("nieprawidłowe wymiary");

  std::vector<VndColour> table;
  if (bits <= 8) {
    // coloursUsed 0 means a full table of 2^bits entries; 4 bits gives 16.
    const std::size_t entries = coloursUsed ? coloursUsed : std::size_t(1) << bits;
    if (entries > (std::size_t(1) << bits)) Fail("za duża tablica kolorów");
    const std::size_t at = FileHeaderSize + headerSize;
    if (entries * 4 > fileSize - at) Fail("tablica kolorów niepełna");
    // Entries are blue, green, red, reserved; reading three little-endian bytes gives 0x00RRGGBB
    // directly.
    for (std::size_t i = 0; i < entries; ++i) table.push_back(LE(bytes, at + 4 * i, 3));
  }
  const std::size_t offset = LE(bytes, 10, 4);
  const std::size_t stride = RowStride(width, bits);
  if (offset > fileSize || stride * std::size_t(rows) > fileSize - offset) Fail("dane obrazu niepełne");

  VndBitmap bitmap{int(width), int(rows)};
  for (std::int64_t row = 0; row < rows; ++row) {
    const std::size_t at = offset + std::size_t(row) * stride;
    // In a bottom-up image the first stored row is the last one, y = rows - 1.
    const int y = int(height > 0 ? rows - 1 - row : row);
    for (int x = 0; x < int(width); ++x) {
      VndColour colour;
      if (bits >= 24) {
        // 24 and 32 bits both take three bytes per pixel; at 32 bits the fourth byte is skipped.
        colour = LE(bytes, at + std::size_t(x) * std::size_t(bits / 8), 3);
      } else {
        const std::size_t bit = std::size_t(x) * std::size_t(bits);
        // Pixels are packed from the most significant bit. At 4 bits, x = 3 is bit 12: byte 1,
        // shift 0, the low nibble. At 1 bit, x = 0 shifts by 7.
        const int index = (bytes[at + bit / 8] >> (8 - bits - int(bit % 8))) & ((1 << bits) - 1);
        // A table shorter than 2^bits entries can leave indexes with no colour.
        if (std::size_t(index) >= table.size()) Fail("indeks koloru poza tablicą");
        colour = table[std::size_t(index)];
      }
      bitmap.SetPixel(x, y, colour);
    }
  }
  return bitmap;
}

}  // namespace plenvu::vendor

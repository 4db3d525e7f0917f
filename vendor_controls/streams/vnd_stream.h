#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plenvu::vendor {

// The library's stream records: 32-bit little-endian integers, single bytes, short texts (a length byte, then
// the characters) and data blocks (a 32-bit length and the bytes, or one compressed stream).
class ByteWriter {
 public:
  void Int32(std::int32_t value);
  void Byte(std::uint8_t value);
  void ShortText(const std::string& text);  // at most 255 bytes; a longer text is refused, not cut
  void Data(std::span<const std::uint8_t> data, bool compressed);
  void Raw(std::span<const std::uint8_t> data);

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads the same records; a record running past the end throws VendorError.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::int32_t Int32();
  std::uint8_t Byte();
  std::string ShortText();
  std::vector<std::uint8_t> Data(bool compressed);
  std::span<const std::uint8_t> Raw(std::size_t count);
  // The next `count` bytes without moving past them.
  std::span<const std::uint8_t> Peek(std::size_t count) const;

  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::size_t Position() const { return pos_; }

 private:
  void Need(std::size_t count) const;
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

}  // namespace plenvu::vendor

/*
 * ByteWriter appends values to a growing buffer. ByteReader walks a byte view with a position and
 * checks before each read that enough bytes remain. Both use little-endian 32-bit integers, short
 * text behind a one-byte length, and data that is either length-prefixed or LZRW-compressed, so
 * each read mirrors its write.
 */
#include "vendor_controls/streams/vnd_stream.h"

#include <limits>

#include "vendor_controls/streams/lzrw_codec.h"
#include "vendor_controls/vnd_error.h"

namespace plenvu::vendor {

// Little-endian two's complement: 0x01020304 is written as 04 03 02 01, and -1 as FF FF FF FF.
void ByteWriter::Int32(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
}

void ByteWriter::Byte(std::uint8_t value) { bytes_.push_back(value); }

void ByteWriter::ShortText(const std::string& text) {
  if (text.size() > 255) throw VendorError("Tekst dłuższy niż 255 bajtów nie mieści się w zapisie.");
  Byte(static_cast<std::uint8_t>(text.size()));
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

// Compressed data carries its own length in the LZRW stream header, so no Int32 length precedes
// it.
void ByteWriter::Data(std::span<const std::uint8_t> data, bool compressed) {
  if (compressed) {
    Raw(LzrwCompress(data));
    return;
  }
  // The plain length must fit the signed 32-bit field, which the reader rejects when it is
  // negative.
  if (data.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw VendorError("Dane zbyt duże do zapisu.");
  Int32(static_cast<std::int32_t>(data.size()));
  Raw(data);
}

void ByteWriter::Raw(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

void ByteReader::Need(std::size_t count) const {
  // pos_ never passes the end, so the subtraction cannot wrap and count is compared with what
  // remains.
  if (count > bytes_.size() - pos_) throw VendorError("Nieoczekiwany koniec danych.");
}

std::int32_t ByteReader::Int32() {
  Need(4);
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
  pos_ += 4;
  return static_cast<std::int32_t>(bits);
}

std::uint8_t ByteReader::Byte() {
  Need(1);
  return bytes_[pos_++];
}

std::string ByteReader::ShortText() {
  // The length byte limits the text to 255 bytes, the same limit the writer enforces.
  const auto text = Raw(Byte());
  return {text.begin(), text.end()};
}

std::vector<std::uint8_t> ByteReader::Data(bool compressed) {
  if (compressed) {
    std::size_t used = 0;
    std::vector<std::uint8_t> data = LzrwDecompress(bytes_.subspan(pos_), &used);
    pos_ += used;
    return data;
  }
  const std::int32_t length = Int32();
  if (length < 0) throw VendorError("Ujemna długość danych.");
  const auto data = Raw(static_cast<std::size_t>(length));
  return {data.begin(), data.end()};
}

// The span views the reader's own bytes rather than copying them.
std::span<const std::uint8_t> ByteReader::Raw(std::size_t count) {
  Need(count);
  const auto data = bytes_.subspan(pos_, count);
  pos_ += count;
  return data;
}

// Peek makes the same check as Raw but leaves the position, so the next read sees these bytes
// again.
std::span<const std::uint8_t> ByteReader::Peek(std::size_t count) const {
  Need(count);
  return bytes_.subspan(pos_, count);
}

}  // namespace plenvu::vendor

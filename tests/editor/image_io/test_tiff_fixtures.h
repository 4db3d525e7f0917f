/*
 * Test helpers that produce TIFF input without a TIFF library. LzwEncode writes LZW in the libtiff
 * bit layout, Differenced applies Predictor 2 differencing, TiffBuilder lays out a little-endian
 * file from tag entries, and BigToLittleEndian turns around a big-endian file's header and
 * directory numbers. A test usually differences strip bytes, LZW-encodes them, passes them to
 * TiffBuilder::Strips along with its tags, and calls Build once for the file bytes. The builder
 * keeps all its state in its two members, so entries can be set in any order.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace plenvu::testing {

// TIFF LZW as libtiff writes it: codes most significant bit first, the width
// growing one code early, Clear when the table reaches 4094 entries.
inline std::vector<std::uint8_t> LzwEncode(std::span<const std::uint8_t> data) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  int width = 9;
  // put appends one code at the current width. It shifts the code into the low end of bits and
  // flushes every whole byte from the top of the pending count. Afterwards count is below 8, so at
  // most 19 pending bits matter, and the older bits that fall off the 32-bit accumulator have
  // already been written.
  auto put = [&](int code) {
    bits = (bits << width) | std::uint32_t(code);
    count += width;
    while (count >= 8) {
      count -= 8;
      out.push_back(std::uint8_t(bits >> count));
    }
  };
  // Maps (prefix code, next byte) to the code of that string. Single bytes are codes 0 to 255 and
  // are never stored here; 256 is Clear and 257 is End, so new strings start at 258.
  std::map<std::pair<int, int>, int> table;
  int next = 258;
  // Every stream opens with Clear at 9 bits.
  put(256);
  int current = -1;
  // added runs after each new table entry. When next reaches 4094 it emits Clear at the
  // still-current width and resets to an empty table and 9 bits. Otherwise the width grows once
  // next exceeds what it can hold: adding entry 511 makes next 512, and later codes take 10 bits.
  auto added = [&] {
    if (++next == 4094) {
      put(256);
      table.clear();
      next = 258;
      width = 9;
    } else if (next > (1 << width) - 1) {
      ++width;
    }
  };
  for (std::uint8_t byte : data) {
    // The first byte only starts the current string; nothing is emitted yet.
    if (current < 0) {
      current = byte;
      continue;
    }
    // If current plus byte is already known, the string is extended and reading goes on.
    auto it = table.find({current, byte});
    if (it != table.end()) {
      current = it->second;
      continue;
    }
    // Otherwise the longest known string is emitted, that string plus this byte is recorded as
    // code next, and the string restarts from the byte.
    put(current);
    table[{current, byte}] = next;
    added();
    current = byte;
  }
  // Flushes the last string. added() also counts it, so End is written at the width that follows
  // that count. Empty input skips this and yields only Clear and End.
  if (current >= 0) {
    put(current);
    added();
  }
  put(257);
  // The last partial byte is padded with zero bits on the right.
  if (count > 0) out.push_back(std::uint8_t(bits << (8 - count)));
  return out;
}

// Horizontal differencing of 8-bit samples, row by row, as a writer with Predictor 2 stores them.
inline std::vector<std::uint8_t> Differenced(std::vector<std::uint8_t> data, std::size_t rowBytes,
                                             std::size_t samples) {
  // Only whole rows are differenced; trailing bytes short of a row stay as they are. Each row is
  // walked from its last byte back to the first pixel's samples, so every subtraction still sees
  // the undifferenced left neighbour, modulo 256: with samples 1, {200, 10} becomes {200, 66}.
  for (std::size_t row = 0; row + rowBytes <= data.size(); row += rowBytes)
    for (std::size_t i = rowBytes - 1; i >= samples; --i)
      data[row + i] = std::uint8_t(data[row + i] - data[row + i - samples]);
  return data;
}

// A little-endian TIFF made entry by entry: strips first, then the arrays, then the directory.
class TiffBuilder {
 public:
  enum Type : std::uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

  // Returns the strip's offset.
  std::uint32_t AddData(const std::vector<std::uint8_t>& data) {
    // Data follow the 8-byte header in the order added. An odd size gets a zero pad byte so the
    // next offset stays even.
    const auto at = std::uint32_t(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    if (bytes_.size() % 2) bytes_.push_back(0);
    return at;
  }
  void Entry(std::uint16_t tag, Type type, std::vector<std::uint32_t> values) {
    // Keyed by tag, so a second call for the same tag replaces the first, and Build writes entries
    // in ascending tag order.
    entries_[tag] = {type, std::move(values)};
  }
  void Short(std::uint16_t tag, std::uint32_t value) { Entry(tag, kShort, {value}); }
  void Long(std::uint16_t tag, std::uint32_t value) { Entry(tag, kLong, {value}); }

  // Strips and their counts in one go.
  void Strips(const std::vector<std::vector<std::uint8_t>>& strips, Type type = kLong) {
    std::vector<std::uint32_t> offsets, counts;
    for (const auto& s : strips) {
      offsets.push_back(AddData(s));
      counts.push_back(std::uint32_t(s.size()));
    }
    // Tags 273 and 279 are StripOffsets and StripByteCounts. With kShort, Build keeps only the low
    // 16 bits of each value.
    Entry(273, type, offsets);
    Entry(279, type, counts);
  }

  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> file = bytes_;
    auto put16 = [&](std::vector<std::uint8_t>& to, std::size_t at, std::uint32_t v) {
      to[at] = std::uint8_t(v);
      to[at + 1] = std::uint8_t(v >> 8);
    };
    auto put32 = [&](std::vector<std::uint8_t>& to, std::size_t at, std::uint32_t v) {
      put16(to, at, v & 0xFFFF);
      put16(to, at + 2, v >> 16);
    };
    // The directory is a 2-byte count, 12 bytes per entry, then a 4-byte next-directory offset
    // that stays zero from the vector's zero fill.
    std::vector<std::uint8_t> directory(2 + entries_.size() * 12 + 4);
    put16(directory, 0, std::uint32_t(entries_.size()));
    std::size_t e = 2;
    for (const auto& [tag, entry] : entries_) {
      const auto& [type, values] = entry;
      // Bytes per value: 2 for kShort, 4 for kLong, 1 for any other type.
      const std::size_t size = type == kShort ? 2 : type == kLong ? 4 : 1;
      std::vector<std::uint8_t> data(values.size() * size);
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (size == 1) data[i] = std::uint8_t(values[i]);
        if (size == 2) put16(data, i * 2, values[i]);
        if (size == 4) put32(data, i * 4, values[i]);
      }
      put16(directory, e, tag);
      put16(directory, e + 2, type);
      put32(directory, e + 4, std::uint32_t(values.size()));
      // Values of up to 4 bytes sit in the entry itself, left-justified with zero fill. Larger
      // arrays, such as three SHORT bits-per-sample values (6 bytes), are appended to the file,
      // and the entry holds their offset.
      if (data.size() <= 4) {
        std::copy(data.begin(), data.end(), directory.begin() + std::ptrdiff_t(e + 8));
      } else {
        put32(directory, e + 8, std::uint32_t(file.size()));
        file.insert(file.end(), data.begin(), data.end());
      }
      e += 12;
    }
    // The directory goes last, after all arrays, and header bytes 4 to 7 point at it.
    put32(file, 4, std::uint32_t(file.size()));
    file.insert(file.end(), directory.begin(), directory.end());
    return file;
  }

 private:
  // Header: II for little-endian, 42, and a directory offset that Build fills in.
  std::vector<std::uint8_t> bytes_{'I', 'I', 42, 0, 0, 0, 0, 0};
  std::map<std::uint16_t, std::pair<Type, std::vector<std::uint32_t>>> entries_;
};

// The same file with its numbers in little-endian order: the test photos with
// alpha are big-endian, which the reader refuses, but their LZW strips are
// byte streams and read the same either way.
inline std::vector<std::uint8_t> BigToLittleEndian(std::vector<std::uint8_t> file) {
  // get16 and get32 read big-endian, so each field must be read before its bytes are reversed.
  // That is why ifd, count, type, n and at are all taken before their swaps.
  auto get16 = [&](std::size_t at) { return std::uint32_t(file[at] << 8 | file[at + 1]); };
  auto get32 = [&](std::size_t at) { return get16(at) << 16 | get16(at + 2); };
  auto swap = [&](std::size_t at, std::size_t size) { std::reverse(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at + size)); };
  const std::uint32_t ifd = get32(4);
  file[0] = file[1] = 'I';
  swap(2, 2);
  swap(4, 4);
  const std::uint32_t count = get16(ifd);
  swap(ifd, 2);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + i * 12;
    const std::uint32_t type = get16(e + 2);
    const std::uint32_t n = get32(e + 4);
    // Bytes per element by TIFF type: 2 for SHORT and SSHORT, 4 for LONG, SLONG, RATIONAL and
    // SRATIONAL, else 1. A rational is two 4-byte numbers, so its count is doubled.
    const std::size_t element = type == 3 || type == 8 ? 2 : type == 4 || type == 9 || type == 5 || type == 10 ? 4 : 1;
    const std::size_t elements = (type == 5 || type == 10) ? n * 2 : n;
    // Values of 4 bytes or less sit in the entry's value field and are reversed element by element
    // there, so two inline SHORTs take two 2-byte swaps, not one 4-byte swap.
    const std::size_t at = elements * element <= 4 ? e + 8 : get32(e + 8);
    swap(e, 2);
    swap(e + 2, 2);
    swap(e + 4, 4);
    // The value field is a number to swap only when it is an offset elsewhere.
    if (elements * element > 4) swap(e + 8, 4);
    if (element > 1)
      for (std::size_t k = 0; k < elements; ++k) swap(at + k * element, element);
  }
  // Only the first directory is converted; its next-directory offset is swapped but not followed.
  swap(ifd + 2 + count * 12, 4);
  return file;
}

}  // namespace plenvu::testing

/*
 * Compresses bytes in chunks of at most LzrwChunkSize. Literals, copies and runs are found with a
 * 4096-slot table of three-byte prefixes and written through BlockWriter, and the blocks are
 * framed in a stream of length-prefixed blocks. Each block stands alone: the table starts empty
 * per block, and the decoder accepts copies only within the block's own output. Decoding checks
 * every length and distance before use and throws LzrwError at the first inconsistency.
 */
#include "vendor_controls/streams/lzrw_codec.h"

#include <algorithm>
#include <array>

namespace plenvu::vendor {

namespace {

constexpr std::uint8_t FlagStored = 0x80;
constexpr std::uint8_t FlagCompressed = 0x00;
constexpr std::size_t MinMatch = 3;
constexpr std::size_t MaxMatch = 18;
constexpr std::size_t MaxDistance = 4095;  // 12 bits, 0 marks a run
constexpr std::size_t MinRun = 16;
constexpr std::size_t MaxRun = MinRun + 0x0FFF;  // the count's top nibble shares the (zero) distance
constexpr std::uint16_t EmptySlot = 0xFFFF;      // chunk positions stay below 32768

// Mixes three bytes into a 12-bit table slot. Different prefixes can share a slot, so a candidate
// is always verified byte by byte.
std::size_t Hash(const std::uint8_t* p) {
  const std::uint32_t key = ((((std::uint32_t{p[0]} << 4) ^ p[1]) << 4) ^ p[2]);
  return ((key * 40543u) >> 4) & 0x0FFF;
}

void PutLE32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetLE32(std::span<const std::uint8_t> in, std::size_t at) {
  return std::uint32_t{in[at]} | std::uint32_t{in[at + 1]} << 8 | std::uint32_t{in[at + 2]} << 16 |
         std::uint32_t{in[at + 3]} << 24;
}

// Items are written after a placeholder control word that is filled in once its 16 items are known.
class BlockWriter {
 public:
  // Position 0 holds the flag byte, which is why controlAt_ 0 means no control word has been
  // opened yet.
  explicit BlockWriter(std::size_t capacity) { out_.reserve(capacity); out_.push_back(FlagCompressed); }

  // bits_ starts at 16, so the first item opens a control word. Opening one fills in the previous
  // word, reserves two zero bytes and restarts the count. Item k of a word sets bit 0x8000 >> k,
  // so a set third item marks 0x2000. The caller appends the item's bytes to the returned buffer.
  std::vector<std::uint8_t>& Item(bool set) {
    if (bits_ == 16) {
      Flush();
      controlAt_ = out_.size();
      out_.insert(out_.end(), 2, 0);
      control_ = 0;
      bits_ = 0;
    }
    if (set) control_ |= static_cast<std::uint16_t>(0x8000u >> bits_);
    ++bits_;
    return out_;
  }

  std::vector<std::uint8_t> Finish() {
    Flush();
    return std::move(out_);
  }

 private:
  // Writes the word high byte first at its reserved place, and is skipped when no word was ever
  // opened.
  void Flush() {
    if (bits_ == 0 || controlAt_ == 0) return;
    out_[controlAt_] = static_cast<std::uint8_t>(control_ >> 8);
    out_[controlAt_ + 1] = static_cast<std::uint8_t>(control_);
  }

  std::vector<std::uint8_t> out_;
  std::size_t controlAt_ = 0;
  std::uint16_t control_ = 0;
  int bits_ = 16;
};

void Require(bool condition) {
  if (!condition) throw LzrwError();
}

}  // namespace

LzrwError::LzrwError() : VendorError("LZRW Error! Uszkodzone dane skompresowane.") {}

std::vector<std::uint8_t> LzrwCompressBlock(std::span<const std::uint8_t> in) {
  const std::size_t n = std::min(in.size(), LzrwChunkSize);
  // Room for one literal per byte, two control bytes per 16 items, the flag byte and a partial
  // last word.
  BlockWriter writer(n + n / 8 + 3);
  std::array<std::uint16_t, 4096> table;
  table.fill(EmptySlot);
  std::size_t pos = 0;
  while (pos < n) {
    // Counts the bytes from pos, itself included, that equal in[pos], stopping at MaxRun or at the
    // end.
    std::size_t run = 1;
    while (run < MaxRun && pos + run < n && in[pos + run] == in[pos]) ++run;
    // A run of 20 bytes b becomes 00 00 04 b: the count is 20 - 16 = 4, and because a count is at
    // most 0x0FFF its top nibble leaves the decoded distance at 0.
    if (run >= MinRun) {
      const std::size_t count = run - MinRun;
      auto& out = writer.Item(true);
      out.insert(out.end(), {0, static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count), in[pos]});
      pos += run;
      continue;
    }
    std::size_t length = 0;
    std::size_t distance = 0;
    // Matching needs three bytes left. The table keeps only the newest position per slot, so only
    // the most recent candidate is tried.
    if (pos + MinMatch <= n) {
      const std::size_t slot = Hash(&in[pos]);
      const std::uint16_t candidate = table[slot];
      table[slot] = static_cast<std::uint16_t>(pos);
      // Candidates are earlier positions, so the distance is at least 1 and never collides with
      // the run marker 0.
      if (candidate != EmptySlot && pos - candidate <= MaxDistance) {
        const std::size_t limit = std::min(MaxMatch, n - pos);
        while (length < limit && in[candidate + length] == in[pos + length]) ++length;
        if (length >= MinMatch)
          distance = pos - candidate;
        else
          length = 0;
      }
    }
    if (length > 0) {
      auto& out = writer.Item(true);
      out.push_back(static_cast<std::uint8_t>(distance >> 4));
      // Distance 300 (0x12C) with length 5 is written as 0x12 then 0xC2.
      out.push_back(static_cast<std::uint8_t>((distance & 0x0F) << 4 | (length - MinMatch)));
      pos += length;
    } else {
      writer.Item(false).push_back(in[pos]);
      ++pos;
    }
  }
  std::vector<std::uint8_t> block = writer.Finish();
  // When coding produced more than n + 1 bytes, the chunk is stored as it is behind 0x80, so a
  // block never exceeds n + 1 bytes. An empty input yields the single flag byte 0x00.
  if (block.size() > n + 1) {
    block.assign(1, FlagStored);
    block.insert(block.end(), in.begin(), in.begin() + n);
  }
  return block;
}

void LzrwDecompressBlock(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& output) {
  // An empty block throws, while a block holding only the flag byte 0x00 decodes to nothing.
  Require(!block.empty());
  const std::size_t start = output.size();
  if (block[0] == FlagStored) {
    // A stored block is copied whole, after checking that it holds at most one chunk.
    Require(block.size() - 1 <= LzrwChunkSize);
    output.insert(output.end(), block.begin() + 1, block.end());
    return;
  }
  const std::size_t size = block.size();
  std::size_t i = 1;
  while (i < size) {
    Require(size - i >= 2);
    std::uint16_t control = static_cast<std::uint16_t>(block[i] << 8 | block[i + 1]);
    i += 2;
    // The loop stops after 16 items or at the block's end, whichever comes first, so the last word
    // may govern fewer items.
    for (int item = 0; item < 16 && i < size; ++item, control = static_cast<std::uint16_t>(control << 1)) {
      const std::size_t produced = output.size() - start;
      if (!(control & 0x8000)) {
        // Every item is limited so that one block never yields more than LzrwChunkSize bytes.
        Require(produced < LzrwChunkSize);
        output.push_back(block[i++]);
        continue;
      }
      Require(size - i >= 2);
      const std::size_t distance = std::size_t{block[i]} << 4 | block[i + 1] >> 4;
      if (distance == 0) {
        Require(size - i >= 4);
        // Distance 0 means block[i] and the top nibble of block[i + 1] are zero, so the count
        // ranges from 16 to 16 + 0x0FFF.
        const std::size_t count = (std::size_t{block[i + 1]} << 8 | block[i + 2]) + MinRun;
        Require(count <= LzrwChunkSize - produced);
        output.insert(output.end(), count, block[i + 3]);
        i += 4;
      } else {
        const std::size_t length = (block[i + 1] & 0x0F) + MinMatch;
        // produced counts only this block's output, so a copy cannot reach bytes that were in
        // output before this block.
        Require(distance <= produced && length <= LzrwChunkSize - produced);
        // Byte by byte: a copy may overlap the bytes it produces (a repeated pattern).
        const std::size_t from = output.size() - distance;
        // With distance 1 after an "a", length 5 reads each byte just written and yields "aaaaa".
        for (std::size_t k = 0; k < length; ++k) {
          const std::uint8_t value = output[from + k];
          output.push_back(value);
        }
        i += 2;
      }
    }
  }
}

std::vector<std::uint8_t> LzrwCompress(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> out(4);  // the total, known only at the end
  // Input of 40000 bytes gives two chunks, of 32768 and 7232 bytes, each preceded by its block's
  // 4-byte length.
  for (std::size_t pos = 0; pos < input.size(); pos += LzrwChunkSize) {
    const std::vector<std::uint8_t> block =
        LzrwCompressBlock(input.subspan(pos, std::min(LzrwChunkSize, input.size() - pos)));
    const std::size_t at = out.size();
    out.resize(at + 4);
    PutLE32(out, at, static_cast<std::uint32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
  }
  // A stream over 4 GiB cannot carry its 32-bit total.
  if (out.size() - 4 > 0xFFFFFFFFu) throw VendorError("LZRW Error! Dane zbyt duże do kompresji.");
  // The total counts every chunk length and block after the first 4 bytes, so an empty input gives
  // just 00 00 00 00.
  PutLE32(out, 0, static_cast<std::uint32_t>(out.size() - 4));
  return out;
}

std::vector<std::uint8_t> LzrwDecompress(std::span<const std::uint8_t> stream, std::size_t* consumed) {
  Require(stream.size() >= 4);
  const std::size_t total = GetLE32(stream, 0);
  // Bytes after the declared total are left alone, and the end is reported through consumed so
  // that a caller can read what follows.
  Require(total <= stream.size() - 4);
  const std::size_t end = 4 + total;
  std::vector<std::uint8_t> output;
  std::size_t i = 4;
  while (i < end) {
    Require(end - i >= 4);
    const std::size_t length = GetLE32(stream, i);
    i += 4;
    // A zero length is rejected because LzrwDecompressBlock needs at least the flag byte. Each
    // length must also fit before end.
    Require(length >= 1 && length <= end - i);
    LzrwDecompressBlock(stream.subspan(i, length), output);
    i += length;
  }
  if (consumed) *consumed = end;
  return output;
}

}  // namespace plenvu::vendor

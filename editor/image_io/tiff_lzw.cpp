/*
 * Decodes one TIFF LZW strip through a table of 4096 codes, each stored as a prefix code, a length
 * and its first and last bytes, so that a string is written without being copied. Run reads codes
 * with NextCode, grows the table with Add and writes strings with Emit. All three share the cursor
 * written_, which Run also checks to stop once the destination is full.
 */
#include "editor/image_io/tiff_lzw.h"

#include <algorithm>
#include <array>

namespace plenvu {

namespace {

constexpr int kClear = 256;
constexpr int kEnd = 257;
constexpr int kFirstFree = 258;
constexpr int kTableSize = 4096;
constexpr int kMinWidth = 9;
constexpr int kMaxWidth = 12;

class LzwDecoder {
 public:
  LzwDecoder(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination)
      : source_(source), out_(destination) {
    // Codes 0 to 255 are the single bytes; 256 and 257 are clear and end and get no entries of
    // their own.
    for (int c = 0; c < 256; ++c) {
      prefix_[c] = 0;
      length_[c] = 1;
      first_[c] = last_[c] = std::uint8_t(c);
    }
    Reset();
  }

  LzwDecodeResult Run() {
    int previous = -1;
    int code;
    // Filling the destination also ends the strip and reports it as clean.
    while ((code = NextCode()) >= 0 && code != kEnd && written_ < out_.size()) {
      if (code == kClear) {
        Reset();
        previous = -1;
        continue;
      }
      if (previous < 0) {
        // The first code after the start or a clear must be a literal byte.
        if (code >= 256) return {written_, false};
        Emit(code);
      } else if (code < nextFree_) {
        Emit(code);
        Add(previous, first_[code]);
      } else if (code == nextFree_ && nextFree_ < kTableSize) {
        Add(previous, first_[previous]);
        Emit(code);
      } else {
        return {written_, false};
      }
      previous = code;
    }
    return {written_, true};
  }

 private:
  void Reset() {
    nextFree_ = kFirstFree;
    width_ = kMinWidth;
  }

  // -1 when fewer bits remain than the code width.
  int NextCode() {
    while (bitCount_ < width_) {
      if (position_ >= source_.size()) return -1;
      bits_ = (bits_ << 8) | source_[position_++];
      bitCount_ += 8;
    }
    bitCount_ -= width_;
    // bits_ holds at most width_ + 7 unread bits, so the older bits shifted out of its 32 have
    // been used already.
    return int((bits_ >> bitCount_) & ((1u << width_) - 1));
  }

  void Add(int previous, std::uint8_t last) {
    if (nextFree_ >= kTableSize) return;  // full: a sound writer clears before this
    prefix_[nextFree_] = std::uint16_t(previous);
    length_[nextFree_] = std::uint16_t(length_[previous] + 1);
    first_[nextFree_] = first_[previous];
    last_[nextFree_] = last;
    ++nextFree_;
    // One code early, as TIFF writers switch (entry 510 makes the width 10).
    if (nextFree_ + 1 == (1 << width_) && width_ < kMaxWidth) ++width_;
  }

  // The string is built backwards along its prefix chain; bytes past the
  // destination's end are dropped.
  void Emit(int code) {
    const std::size_t length = length_[code];
    std::size_t position = written_ + length;
    // Example: a 3-byte string with 2 bytes of room left writes its first two bytes, the third is
    // dropped, and written_ stops at the destination's end.
    for (int c = code; position > written_; c = prefix_[c]) {
      --position;
      if (position < out_.size()) out_[position] = last_[c];
    }
    written_ = std::min(written_ + length, out_.size());
  }

  std::span<const std::uint8_t> source_;
  std::span<std::uint8_t> out_;
  std::size_t position_ = 0;
  std::uint32_t bits_ = 0;
  int bitCount_ = 0;
  int width_ = kMinWidth;
  int nextFree_ = kFirstFree;
  std::size_t written_ = 0;
  std::array<std::uint16_t, kTableSize> prefix_{};
  std::array<std::uint16_t, kTableSize> length_{};
  std::array<std::uint8_t, kTableSize> first_{};
  std::array<std::uint8_t, kTableSize> last_{};
};

}  // namespace

LzwDecodeResult DecodeLzwStrip(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination) {
  return LzwDecoder(source, destination).Run();
}

}  // namespace plenvu

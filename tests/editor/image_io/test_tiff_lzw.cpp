/*
 * Tests the TIFF LZW strip decoder against the fixture encoder and against hand-written 9-bit code
 * streams, checking the written count and the clean flag. Round trips cover runs, ramps, small
 * alphabets and noise that fills and clears the table. The other tests cap the destination, feed
 * codes the decoder cannot yet know, and feed random bytes, where the only requirement is to stay
 * within the output buffer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "editor/image_io/tiff_lzw.h"
#include "tests/editor/image_io/test_tiff_fixtures.h"

namespace plenvu {
namespace {

using testing::LzwEncode;

// Deterministic pseudo-random bytes from a linear congruential step, each below alphabet. Small
// alphabets give long repeats; 256 gives noise.
std::vector<std::uint8_t> Bytes(std::size_t size, unsigned seed, unsigned alphabet) {
  std::vector<std::uint8_t> data(size);
  for (auto& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = std::uint8_t((seed >> 16) % alphabet);
  }
  return data;
}

TEST(TiffLzw, DecodesWhatATiffWriterEncodes) {
  std::vector<std::uint8_t> ramp(3000);
  // The uint8 values wrap modulo 256, so 0 to 255 repeats through the 3000 bytes.
  std::iota(ramp.begin(), ramp.end(), 0);
  const struct {
    const char* what;
    std::vector<std::uint8_t> data;
  } cases[] = {
      {"one byte", {42}},
      {"a run (the code equal to the next free one)", std::vector<std::uint8_t>(100000, 7)},
      {"a ramp", ramp},
      {"two letters: long strings", Bytes(50000, 3, 2)},
      {"noise: the table fills and clears many times", Bytes(200000, 5, 256)},
      {"few colours", Bytes(60000, 9, 12)},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> encoded = LzwEncode(c.data);
    std::vector<std::uint8_t> decoded(c.data.size());
    const LzwDecodeResult result = DecodeLzwStrip(encoded, decoded);
    EXPECT_TRUE(result.clean) << c.what;
    EXPECT_EQ(result.written, c.data.size()) << c.what;
    EXPECT_TRUE(decoded == c.data) << c.what;
  }
}

TEST(TiffLzw, NeverWritesPastTheDestination) {
  const std::vector<std::uint8_t> data = Bytes(20000, 11, 4);
  const std::vector<std::uint8_t> encoded = LzwEncode(data);
  // Every room is shorter than the 20000 decoded bytes, so the decoder always has to stop at the
  // end of the span.
  for (std::size_t room : {0u, 1u, 257u, 4095u, 19999u}) {
    // The 64 bytes of 0xEE past the span show any write beyond it.
    std::vector<std::uint8_t> buffer(room + 64, 0xEE);
    const LzwDecodeResult result = DecodeLzwStrip(encoded, std::span(buffer).first(room));
    EXPECT_EQ(result.written, room);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + std::ptrdiff_t(room), buffer.begin()));
    EXPECT_TRUE(std::all_of(buffer.begin() + std::ptrdiff_t(room), buffer.end(), [](auto b) { return b == 0xEE; }));
  }
}

// Codes written by hand, 9 bits each, most significant bit first.
std::vector<std::uint8_t> Codes9(std::initializer_list<int> codes) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  // Fixed 9-bit packing is enough, because none of these streams grows the table far enough to
  // need 10-bit codes.
  for (int code : codes) {
    bits = (bits << 9) | std::uint32_t(code);
    count += 9;
    while (count >= 8) out.push_back(std::uint8_t(bits >> (count -= 8)));
  }
  // The final partial byte is left-aligned with zero padding.
  if (count) out.push_back(std::uint8_t(bits << (8 - count)));
  return out;
}

TEST(TiffLzw, StopsAtCodesItCannotKnow) {
  // In the run case, 258 is the next free code when it arrives, so it stands for the previous
  // string plus its own first byte: 'a' then 'aa'. Without a leading Clear the table still starts
  // empty, so 258 after 'x', 'y' is 'xy'. A table code with no previous string, or one above the
  // next free code, stops decoding with clean false.
  const struct {
    const char* what;
    std::vector<std::uint8_t> source;
    std::vector<std::uint8_t> expected;
    bool clean;
  } cases[] = {
      {"end of information", Codes9({256, 'a', 'b', 257, 'c'}), {'a', 'b'}, true},
      {"clear then a literal", Codes9({256, 'a', 256, 'b', 257}), {'a', 'b'}, true},
      {"a code beyond the next free one", Codes9({256, 'a', 'b', 300, 'c'}), {'a', 'b'}, false},
      {"a table code right after Clear", Codes9({256, 258, 'a'}), {}, false},
      {"the next free code (a run)", Codes9({256, 'a', 258, 257}), {'a', 'a', 'a'}, true},
      {"no Clear at the start", Codes9({'x', 'y', 258, 257}), {'x', 'y', 'x', 'y'}, true},
      {"source ends without End", Codes9({256, 'q'}), {'q'}, true},
      {"empty source", {}, {}, true},
  };
  for (const auto& c : cases) {
    // 16 bytes is more than any expected output, so the stopping point comes from the codes, not
    // from the room.
    std::vector<std::uint8_t> out(16, 0);
    const LzwDecodeResult result = DecodeLzwStrip(c.source, out);
    EXPECT_EQ(result.clean, c.clean) << c.what;
    ASSERT_EQ(result.written, c.expected.size()) << c.what;
    EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin())) << c.what;
  }
}

// Random input must end in a short or full output, never outside the buffer.
TEST(TiffLzw, SurvivesGarbage) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    // Inputs run from 8 to 2101 bytes and outputs from 13 to 3900 bytes; seed 1 decodes 8 garbage
    // bytes into 13.
    const std::vector<std::uint8_t> garbage = Bytes(1 + seed * 7 % 5000, seed, 256);
    std::vector<std::uint8_t> out(seed * 13 % 9000);
    const LzwDecodeResult result = DecodeLzwStrip(garbage, out);
    EXPECT_LE(result.written, out.size());
  }
}

}  // namespace
}  // namespace plenvu

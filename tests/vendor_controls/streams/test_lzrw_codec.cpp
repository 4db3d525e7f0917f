#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "vendor_controls/streams/lzrw_codec.h"

namespace plenvu::vendor {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  Bytes out(n);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Lzrw, RoundTrips) {
  const struct {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"short text", Text("abcabcabcabd")},
      {"run of 15 (below a run item)", Bytes(15, 7)},
      {"run of 16", Bytes(16, 7)},
      {"longest run item and one more", Bytes(16 + 0x0FFF + 1, 0)},
      {"long runs over chunks", Cat(Bytes(70000, 0xAA), Bytes(1000, 0x55))},
      {"incompressible", Noise(5000, 1)},
      {"incompressible over chunks", Noise(100000, 2)},
      {"exactly one chunk", Noise(32768, 3)},
      {"repeated pattern", Cat(Noise(40, 4), Cat(Noise(40, 4), Noise(40, 4)))},
      {"far repeat beyond the window", Cat(Cat(Noise(100, 5), Noise(5000, 6)), Noise(100, 5))},
  };
  for (const auto& c : cases) {
    const Bytes stream = LzrwCompress(c.input);
    std::size_t consumed = 0;
    EXPECT_EQ(LzrwDecompress(Cat(stream, {1, 2, 3}), &consumed), c.input) << c.name;
    EXPECT_EQ(consumed, stream.size()) << c.name;
  }
}

TEST(Lzrw, BlockFormat) {
  // Runs and repeats shrink; noise is stored behind the 0x80 flag at one byte's cost.
  EXPECT_EQ(LzrwCompressBlock(Bytes(1000, 9)).size(), 1u + 2u + 4u);
  const Bytes noise = Noise(300, 7);
  const Bytes stored = LzrwCompressBlock(noise);
  ASSERT_EQ(stored.size(), noise.size() + 1);
  EXPECT_EQ(stored[0], 0x80);
  // A hand-made block: literals 'a','b', then a copy of distance 2, length 4 -> "ababab"; then a run of 17 'z'.
  const Bytes block{0x00, 0x30, 0x00, 'a', 'b', 0x00, 0x21, 0x00, 0x00, 0x01, 'z'};
  Bytes out;
  LzrwDecompressBlock(block, out);
  EXPECT_EQ(out, Cat(Text("ababab"), Bytes(17, 'z')));
}

TEST(Lzrw, DamagedStreamsAreRejected) {
  const Bytes good = LzrwCompress(Cat(Text("hello hello hello"), Bytes(100, 1)));
  const struct {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"shorter than its total", {good.begin(), good.end() - 1}},
      {"no total", {1, 0}},
      {"chunk longer than the stream", {8, 0, 0, 0, 9, 0, 0, 0, 0x80, 1, 2, 3}},
      {"empty chunk", {4, 0, 0, 0, 0, 0, 0, 0}},
      {"copy before any output", {9, 0, 0, 0, 5, 0, 0, 0, 0x00, 0x80, 0x00, 0x01, 0x03}},
      {"copy reaching before the output", {10, 0, 0, 0, 6, 0, 0, 0, 0x00, 0x40, 0x00, 'a', 0x00, 0x20}},
      {"truncated copy item", {8, 0, 0, 0, 4, 0, 0, 0, 0x00, 0x80, 0x00, 0x01}},
      {"truncated run item", {10, 0, 0, 0, 6, 0, 0, 0, 0x00, 0x80, 0x00, 0x00, 0x00, 0x05}},
      {"stored block over the chunk size", Cat(Bytes{6, 0x80, 0, 0, 2, 0x80, 0, 0, 0x80}, Bytes(32769, 0))},
      {"half a control word", {6, 0, 0, 0, 2, 0, 0, 0, 0x00, 0x00}},
  };
  for (const auto& c : cases) EXPECT_THROW(LzrwDecompress(c.stream), LzrwError) << c.name;

  // Runs that together pass one chunk's size.
  Bytes block{0x00, 0xFF, 0xFF};
  for (int i = 0; i < 9; ++i) block.insert(block.end(), {0x00, 0x0F, 0xFF, 0x01});
  Bytes out;
  EXPECT_THROW(LzrwDecompressBlock(block, out), LzrwError);
}

// What decoding gave: the bytes and how much of the input a stream used, or the codec's refusal.
struct Decoded {
  bool refused = false;
  Bytes output;
  std::size_t consumed = 0;
  bool operator==(const Decoded&) const = default;
};

// Decodes `input` (a whole stream, or one block) from a heap block of exactly its size followed by `guard`,
// handing the decoder only the input: a read past it meets the guard bytes (and, in the sanitizer build, a
// redzone right behind them). Any exception but the codec's own fails the test.
Decoded DecodeGuarded(const Bytes& input, bool block, std::uint8_t guard) {
  constexpr std::size_t GuardSize = 64;
  const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[input.size() + GuardSize]);
  std::copy(input.begin(), input.end(), copy.get());
  std::fill_n(copy.get() + input.size(), GuardSize, guard);
  const std::span<const std::uint8_t> span(copy.get(), input.size());
  Decoded result;
  try {
    if (block)
      LzrwDecompressBlock(span, result.output);
    else
      result.output = LzrwDecompress(span, &result.consumed);
  } catch (const LzrwError&) {
    result.refused = true;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "not the codec's error: " << e.what();
  }
  return result;
}

TEST(Lzrw, RandomDamageDecodesOrIsRefusedWithinItsInput) {
  // In the sanitizer build this runs under the address and undefined-behaviour checks as a quick form of
  // the fuzz target; in every build a decoder that looked past its input would answer differently for
  // different bytes behind it.
  const Bytes plain = Cat(Text("abcabcabc-abcabcabc"), Cat(Bytes(300, 4), Noise(200, 8)));
  const struct {
    const char* what;
    Bytes good;
    bool block;
  } inputs[] = {{"stream", LzrwCompress(plain), false}, {"block", LzrwCompressBlock(plain), true}};
  std::mt19937 random(11);
  for (const auto& input : inputs) {
    ASSERT_EQ(DecodeGuarded(input.good, input.block, 0x00).output, plain) << input.what;
    int refused = 0, decoded = 0;
    for (int round = 0; round < 2000; ++round) {
      Bytes damaged = input.good;
      // Every other input is cut short as well.
      if (round % 2 == 0) damaged.resize(1 + random() % (damaged.size() - 1));
      for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
      const Decoded low = DecodeGuarded(damaged, input.block, 0x00);
      const Decoded high = DecodeGuarded(damaged, input.block, 0xFF);
      EXPECT_EQ(low, high) << input.what << " round " << round;
      if (low.refused) {
        ++refused;
      } else {
        ++decoded;
        EXPECT_LE(low.consumed, damaged.size()) << input.what << " round " << round;
      }
    }
    // Both outcomes occur, so the loop tests both paths.
    EXPECT_GT(refused, 100) << input.what;
    EXPECT_GT(decoded, 100) << input.what;
  }
}

}  // namespace
}  // namespace plenvu::vendor

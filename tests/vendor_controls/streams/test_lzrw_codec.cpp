#include <gtest/gtest.h>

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

TEST(Lzrw, RandomDamageNeverReadsOrWritesOutOfBounds) {
  // Under the sanitizers this is the quick form of the fuzz target; here it checks no other exception leaks.
  const Bytes good = LzrwCompress(Cat(Text("abcabcabc-abcabcabc"), Cat(Bytes(300, 4), Noise(200, 8))));
  std::mt19937 random(11);
  for (int round = 0; round < 2000; ++round) {
    Bytes damaged = good;
    for (int k = 0; k < 3; ++k) damaged[4 + random() % (damaged.size() - 4)] = static_cast<std::uint8_t>(random());
    try {
      LzrwDecompress(damaged);
    } catch (const LzrwError&) {
    }
  }
}

}  // namespace
}  // namespace plenvu::vendor

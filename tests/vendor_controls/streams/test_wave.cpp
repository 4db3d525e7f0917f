/*
 * Checks ReadWaveFormat on hand-built RIFF files: it skips other chunks, including the pad byte
 * after an odd-sized one, to find "fmt ", and reads the PCM flag, channel count and rate.
 * Malformed files throw EInvalidWave. TVNDWave keeps its previous sound when Load fails, and its
 * WriteData output reads back through ReadData.
 */
#include <gtest/gtest.h>

#include "vendor_controls/streams/vnd_wave.h"

namespace plenvu::vendor {
namespace {

using Bytes = std::vector<std::uint8_t>;

void Tag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}
// Appends the low n bytes of v, least significant first.
void LE(Bytes& b, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A RIFF wave with an optional chunk before "fmt " (odd-sized, so padded) and the given format values.
Bytes Wave(int tag, int channels, std::uint32_t rate, std::uint32_t extraChunk = 0, std::uint32_t fmtSize = 16) {
  Bytes b;
  Tag(b, "RIFF");
  LE(b, 0, 4);
  Tag(b, "WAVE");
  if (extraChunk) {
    Tag(b, "LIST");
    LE(b, extraChunk, 4);
    // An odd size gets one pad byte, so a size of 5 adds 6 bytes.
    b.insert(b.end(), extraChunk + (extraChunk & 1), 0);
  }
  Tag(b, "fmt ");
  LE(b, fmtSize, 4);
  LE(b, tag, 2);
  LE(b, channels, 2);
  LE(b, rate, 4);
  // Tag, channels and rate take the first 8 bytes of the fmt body, and the rest is zeros; with
  // fmtSize 8 no bytes follow.
  b.insert(b.end(), fmtSize - 8, 0);
  Tag(b, "data");
  LE(b, 4, 4);
  LE(b, 0, 4);
  return b;
}

TEST(WaveFormat, ReadFromTheFmtChunk) {
  // For the non-PCM tag 3 the expected channel count is 0, although the file says six.
  const struct {
    const char* name;
    Bytes data;
    WaveFormat expected;
  } cases[] = {
      {"PCM mono", Wave(1, 1, 22050), {true, 1, 22050}},
      {"PCM stereo", Wave(1, 2, 44100), {true, 2, 44100}},
      {"not PCM, 6 channels", Wave(3, 6, 48000), {false, 0, 48000}},
      {"fmt after an odd chunk", Wave(1, 2, 8000, 5), {true, 2, 8000}},
      {"extended fmt", Wave(1, 1, 11025, 0, 18), {true, 1, 11025}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadWaveFormat(c.data), c.expected) << c.name;
}

TEST(WaveFormat, NotAWave) {
  Bytes riffAvi = Wave(1, 1, 8000);
  // Offset 8 is the "W" of "WAVE".
  riffAvi[8] = 'A';
  Bytes chunkTooLong = Wave(1, 1, 8000, 4);
  // Offsets 0-11 are the RIFF header and 12-15 the "LIST" tag, so offset 16 is the low byte of its
  // size, which turns 4 into 255.
  chunkTooLong[16] = 0xFF;  // the LIST chunk claims more than there is
  Bytes cutInFmt = Wave(1, 1, 8000);
  // "fmt " starts at offset 12 and its 16-byte body at 20, so 30 bytes cut the body after 10
  // bytes.
  cutInFmt.resize(30);
  const Bytes cases[] = {{},
                         Bytes{'R', 'I', 'F', 'F'},
                         riffAvi,
                         Wave(1, 1, 8000, 0, 8),  // fmt too short
                         chunkTooLong,
                         cutInFmt};
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_THROW(ReadWaveFormat(cases[i]), EInvalidWave) << i;
}

TEST(TVNDWave, BadDataLeavesTheSoundUnchanged) {
  TVNDWave wave;
  const Bytes good = Wave(1, 2, 44100);
  wave.Load(good);
  EXPECT_THROW(wave.Load(Bytes(50, 1)), EInvalidWave);
  EXPECT_EQ(wave.Data(), good);
  EXPECT_EQ(wave.Format(), (WaveFormat{true, 2, 44100}));
  // The streamed "Data" property round-trips.
  ByteWriter out;
  wave.WriteData(out);
  TVNDWave copy;
  ByteReader in(out.Bytes());
  copy.ReadData(in);
  EXPECT_EQ(copy.Data(), good);
  // WriteData output is consumed exactly by ReadData.
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
}  // namespace plenvu::vendor

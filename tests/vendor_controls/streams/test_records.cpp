/*
 * Checks that each record kind (32-bit integer, byte, short text, bitmap, wave) survives a write
 * and read through ByteWriter and ByteReader, both plain and LZRW-compressed. It also checks that
 * a compressed record is a single LZRW stream and that damaged records throw. Records go into one
 * writer in sequence and must be read back in the same order, with the reader ending exactly at
 * the stream's end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vendor_controls/streams/lzrw_codec.h"
#include "vendor_controls/streams/vnd_records.h"

namespace plenvu::vendor {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a 44-byte RIFF header for PCM tag 1, two channels, block align 4, 16 bits and an empty
// data chunk. The rate is written little-endian one byte at a time, so 44100 (0xAC44) becomes
// 0x44, 0xAC, 0, 0.
Bytes Wave(std::uint32_t rate) {
  Bytes w{'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0};
  for (int i = 0; i < 4; ++i) w.push_back(std::uint8_t(rate >> (8 * i)));
  w.insert(w.end(), {0, 0, 0, 0, 4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0});
  return w;
}

// A 7x5 fill with one distinct corner pixel, so a round trip that drops or reorders the last pixel
// does not compare equal.
VndBitmap Picture() {
  VndBitmap b(7, 5, 0x102030);
  b.SetPixel(6, 4, 0xABCDEF);
  return b;
}

TEST(Records, EveryKindPlainAndCompressedInOneStream) {
  TVNDWave wave;
  wave.Load(Wave(44100));
  ByteWriter out;
  // Plain records come first and compressed ones after them, and the reading loop below mirrors
  // this order.
  for (const bool compressed : {false, true}) {
    WriteInt32(out, -123456, compressed);
    WriteByte(out, 0xFE, compressed);
    WriteShortText(out, "Zażółć", compressed);
    WriteBitmap(out, Picture(), compressed);
    WriteWave(out, wave, compressed);
  }
  ByteReader in(out.Bytes());
  for (const bool compressed : {false, true}) {
    EXPECT_EQ(ReadInt32(in, compressed), -123456);
    EXPECT_EQ(ReadByte(in, compressed), 0xFE);
    EXPECT_EQ(ReadShortText(in, compressed), "Zażółć");
    EXPECT_EQ(ReadBitmap(in, compressed), Picture());
    TVNDWave read;
    ReadWave(in, read, compressed);
    EXPECT_EQ(read.Data(), wave.Data());
    EXPECT_EQ(read.Format().sampleRate, 44100u);
  }
  // Confirms that every read consumed exactly its own record and nothing more.
  EXPECT_TRUE(in.AtEnd());
}

TEST(Records, CompressedRecordIsOneLzrwStream) {
  ByteWriter out;
  WriteBitmap(out, VndBitmap(64, 64, 0x777777), true);
  // A flat picture shrinks, and the stream starts with its own length.
  EXPECT_LT(out.Bytes().size(), 64u * 64 * 3 / 10);
  std::size_t used = 0;
  const Bytes plain = LzrwDecompress(out.Bytes(), &used);
  // The decompressor reports how many input bytes it used; matching the whole output means nothing
  // follows the one stream.
  EXPECT_EQ(used, out.Bytes().size());
  EXPECT_EQ(plain[0], 'B');
  EXPECT_EQ(plain[1], 'M');
}

TEST(Records, DamagedRecordsAreRefused) {
  // A compressed record that holds more than its record.
  ByteWriter two;
  // Eight bytes compressed as one record, while a compressed Int32 record must hold exactly four,
  // so the read throws.
  two.Int32(1);
  two.Int32(2);
  ByteWriter extra;
  extra.Raw(LzrwCompress(two.Bytes()));
  ByteReader extraIn(extra.Bytes());
  EXPECT_THROW(ReadInt32(extraIn, true), VendorError);

  // A bitmap record cut short, and one whose BMP length runs past the stream.
  ByteWriter bmp;
  WriteBitmap(bmp, Picture());
  // Drops the last three bytes of an otherwise valid bitmap record.
  const Bytes shortBmp(bmp.Bytes().begin(), bmp.Bytes().end() - 3);
  ByteReader shortIn(shortBmp);
  EXPECT_THROW(ReadBitmap(shortIn), VendorError);
  ByteReader tiny(Bytes{'B', 'M'});
  EXPECT_THROW(ReadBitmap(tiny), VendorError);

  // A wave record that is no RIFF wave leaves the held sound as it was.
  TVNDWave wave;
  wave.Load(Wave(8000));
  ByteWriter notWave;
  notWave.Data(Bytes{'J', 'U', 'N', 'K', 0, 0, 0, 0, 0, 0, 0, 0}, false);
  for (const bool compressed : {false, true}) {
    ByteWriter record;
    if (compressed)
      record.Raw(LzrwCompress(notWave.Bytes()));
    else
      record.Raw(notWave.Bytes());
    ByteReader in(record.Bytes());
    // Both forms throw EInvalidWave, and the flag labels which form failed.
    EXPECT_THROW(ReadWave(in, wave, compressed), EInvalidWave) << compressed;
    EXPECT_EQ(wave.Format().sampleRate, 8000u);
  }
  // An empty wave record empties it.
  ByteWriter empty;
  // A default TVNDWave is written, and reading it back replaces the held 8000 Hz sound with
  // nothing.
  WriteWave(empty, TVNDWave());
  ByteReader emptyIn(empty.Bytes());
  ReadWave(emptyIn, wave);
  EXPECT_TRUE(wave.Empty());
}

}  // namespace
}  // namespace plenvu::vendor

/*
 * Writes and reads the typed stream records, each either plain or as one LZRW stream of its plain
 * bytes. WriteRecord and ReadRecord handle the compression. The per-type functions only supply a
 * lambda that writes or reads the plain value through ByteWriter or ByteReader.
 */
#include "vendor_controls/streams/vnd_records.h"

#include <vector>

#include "vendor_controls/graphics/vnd_bmp.h"
#include "vendor_controls/streams/lzrw_codec.h"
#include "vendor_controls/vnd_error.h"

namespace plenvu::vendor {

namespace {

template <class Write>
void WriteRecord(ByteWriter& out, bool compressed, Write write) {
  if (!compressed) {
    write(out);
    return;
  }
  // The value is first written to a separate writer, so the whole record compresses as one stream.
  ByteWriter plain;
  write(plain);
  out.Raw(LzrwCompress(plain.Bytes()));
}

template <class Read>
auto ReadRecord(ByteReader& in, bool compressed, Read read) {
  if (!compressed) return read(in);
  // Data(true) decodes one stream at the reader's position and moves past it, and the value is
  // then read from the decoded bytes alone.
  const std::vector<std::uint8_t> plain = in.Data(true);
  ByteReader record(plain);
  auto value = read(record);
  // Decoded bytes left over after the value throw, so the stream must hold exactly one record.
  if (!record.AtEnd()) throw VendorError("Skompresowany zapis zawiera więcej niż jeden rekord.");
  return value;
}

}  // namespace

void WriteInt32(ByteWriter& out, std::int32_t value, bool compressed) {
  WriteRecord(out, compressed, [&](ByteWriter& w) { w.Int32(value); });
}

std::int32_t ReadInt32(ByteReader& in, bool compressed) {
  return ReadRecord(in, compressed, [](ByteReader& r) { return r.Int32(); });
}

void WriteByte(ByteWriter& out, std::uint8_t value, bool compressed) {
  WriteRecord(out, compressed, [&](ByteWriter& w) { w.Byte(value); });
}

std::uint8_t ReadByte(ByteReader& in, bool compressed) {
  return ReadRecord(in, compressed, [](ByteReader& r) { return r.Byte(); });
}

void WriteShortText(ByteWriter& out, const std::string& text, bool compressed) {
  WriteRecord(out, compressed, [&](ByteWriter& w) { w.ShortText(text); });
}

std::string ReadShortText(ByteReader& in, bool compressed) {
  return ReadRecord(in, compressed, [](ByteReader& r) { return r.ShortText(); });
}

void WriteBitmap(ByteWriter& out, const VndBitmap& bitmap, bool compressed) {
  WriteRecord(out, compressed, [&](ByteWriter& w) { w.Raw(EncodeBmp(bitmap)); });
}

VndBitmap ReadBitmap(ByteReader& in, bool compressed) {
  return ReadRecord(in, compressed, [](ByteReader& r) {
    // The 14-byte file header is peeked, not consumed, so the whole BMP image, header included, is
    // read by the size BmpImageSize derives from it.
    const std::span<const std::uint8_t> header = r.Peek(14);
    return DecodeBmp(r.Raw(BmpImageSize(header)));
  });
}

void WriteWave(ByteWriter& out, const TVNDWave& wave, bool compressed) {
  WriteRecord(out, compressed, [&](ByteWriter& w) { wave.WriteData(w); });
}

void ReadWave(ByteReader& in, TVNDWave& wave, bool compressed) {
  // Read into a copy first: a damaged record must leave the held sound as it was.
  TVNDWave read = ReadRecord(in, compressed, [](ByteReader& r) {
    TVNDWave w;
    w.ReadData(r);
    return w;
  });
  // An empty result clears the wave rather than loading empty data into it.
  if (read.Empty())
    wave.Clear();
  else
    wave.Load(read.Data());
}

}  // namespace plenvu::vendor

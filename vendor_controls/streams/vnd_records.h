#pragma once

#include <cstdint>
#include <string>

#include "vendor_controls/graphics/vnd_bitmap.h"
#include "vendor_controls/streams/vnd_stream.h"
#include "vendor_controls/streams/vnd_wave.h"

namespace plenvu::vendor {

// The library's stream records, each optionally compressed: a compressed record is its plain bytes as one
// LZRW stream, which must hold the record exactly. Reading what is not such a record throws VendorError
// (LzrwError for a damaged compressed one).
void WriteInt32(ByteWriter& out, std::int32_t value, bool compressed = false);
std::int32_t ReadInt32(ByteReader& in, bool compressed = false);
void WriteByte(ByteWriter& out, std::uint8_t value, bool compressed = false);
std::uint8_t ReadByte(ByteReader& in, bool compressed = false);
void WriteShortText(ByteWriter& out, const std::string& text, bool compressed = false);
std::string ReadShortText(ByteReader& in, bool compressed = false);
// A bitmap as a complete BMP file image, whose file header carries its length.
void WriteBitmap(ByteWriter& out, const VndBitmap& bitmap, bool compressed = false);
VndBitmap ReadBitmap(ByteReader& in, bool compressed = false);
// Wave data as the wave's "Data" property: a 32-bit length, then the bytes. A record that is not a RIFF
// wave throws EInvalidWave and leaves `wave` as it was.
void WriteWave(ByteWriter& out, const TVNDWave& wave, bool compressed = false);
void ReadWave(ByteReader& in, TVNDWave& wave, bool compressed = false);

}  // namespace plenvu::vendor

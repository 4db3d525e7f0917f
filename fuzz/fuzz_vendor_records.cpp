// Reads arbitrary bytes as the vendor library's stream records: the first byte picks the record kind and
// whether it is compressed, the rest is the record. Each read must give its value or throw VendorError,
// and a bitmap it gives must be one that writing and reading again keeps.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vendor_controls/streams/vnd_records.h"
#include "vendor_controls/vnd_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plenvu::vendor;
  if (size == 0) return 0;
  const bool compressed = data[0] & 0x80;
  ByteReader in(std::span<const std::uint8_t>(data + 1, size - 1));
  try {
    switch (data[0] & 0x03) {
      case 0: {
        const VndBitmap bitmap = ReadBitmap(in, compressed);
        ByteWriter out;
        WriteBitmap(out, bitmap, compressed);
        ByteReader again(out.Bytes());
        if (!(ReadBitmap(again, compressed) == bitmap)) __builtin_trap();
        break;
      }
      case 1: {
        TVNDWave wave;
        ReadWave(in, wave, compressed);
        break;
      }
      case 2: ReadShortText(in, compressed); break;
      case 3: ReadInt32(in, compressed); break;
    }
  } catch (const VendorError&) {
  }
  return 0;
}

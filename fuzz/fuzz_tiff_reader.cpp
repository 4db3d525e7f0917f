// Feeds arbitrary bytes to the TIFF reader and, as one strip, to its LZW decoder:
// both must end with a result, never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/image_io/tiff_lzw.h"
#include "editor/image_io/tiff_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  const plenvu::TiffReadResult result = plenvu::ReadTiff(input);
  if (result.rowsPlaced > result.picture.Height()) __builtin_trap();
  std::vector<std::uint8_t> strip(size * 4 % 65536);
  const plenvu::LzwDecodeResult lzw = plenvu::DecodeLzwStrip(input, strip);
  if (lzw.written > strip.size()) __builtin_trap();
  return 0;
}

// Feeds arbitrary bytes to the vendor library's LZRW decoder: it must either decode or throw LzrwError,
// never read or write out of bounds. Links plenvu_vendor.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vendor_controls/streams/lzrw_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  try {
    plenvu::vendor::LzrwDecompress(input);
  } catch (const plenvu::vendor::LzrwError&) {
  }
  // The same bytes as a single block, without the stream's framing checks in front.
  try {
    std::vector<std::uint8_t> out;
    plenvu::vendor::LzrwDecompressBlock(input, out);
  } catch (const plenvu::vendor::LzrwError&) {
  }
  return 0;
}

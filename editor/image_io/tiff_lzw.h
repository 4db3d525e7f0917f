#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace plenvu {

struct LzwDecodeResult {
  std::size_t written = 0;  // bytes placed in the destination
  bool clean = false;       // ended by End of information or the source's end, no invalid code
};

// One TIFF LZW strip (codes most significant bit first, 9 to 12 bits, the code
// width growing one code early as TIFF writers do) into `destination`, which is
// never written beyond its end: the caller passes exactly the strip's rows. The
// table stops at 4096 entries; a code not yet in the table ends the strip.
LzwDecodeResult DecodeLzwStrip(std::span<const std::uint8_t> source, std::span<std::uint8_t> destination);

}  // namespace plenvu

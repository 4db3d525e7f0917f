#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "vendor_controls/vnd_error.h"

namespace plenvu::vendor {

// LZRW1-style codec of the library's streams.
//
// A stream: a 32-bit little-endian count of the bytes that follow, then chunks of at most LzrwChunkSize input
// bytes, each a 32-bit length and one block. A block starts with a flag byte: 0x80 stores the rest as it is;
// otherwise 16-bit control words (high byte first) govern the next 16 items, highest bit first. A clear bit is
// one literal byte. A set bit is a copy item [d11..d4][d3..d0 | length-3] (12-bit distance back, 3..18 bytes),
// or, when the distance is 0, a run item [0][count-16, 16 bits][byte].
inline constexpr std::size_t LzrwChunkSize = 32768;

class LzrwError : public VendorError {
 public:
  LzrwError();
};

std::vector<std::uint8_t> LzrwCompressBlock(std::span<const std::uint8_t> input);  // input <= LzrwChunkSize
// Appends the block's bytes to `output`. Throws LzrwError for a damaged block; never reads or writes past
// either buffer.
void LzrwDecompressBlock(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& output);

std::vector<std::uint8_t> LzrwCompress(std::span<const std::uint8_t> input);
// Decodes one stream at the start of `stream`; `consumed` receives its length in bytes.
std::vector<std::uint8_t> LzrwDecompress(std::span<const std::uint8_t> stream, std::size_t* consumed = nullptr);

}  // namespace plenvu::vendor

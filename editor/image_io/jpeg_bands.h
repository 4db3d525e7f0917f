#pragma once

#include <cstdint>
#include <span>
#include <stop_token>

#include "editor/image_io/jpeg_codec.h"
#include "engine/bitmap32.h"

namespace plenvu {

// A sequential, Huffman-coded grey or YCbCr JPEG decoded in horizontal bands
// of whole iMCU rows, each by a decoder of its own on a thread of its own over
// the same bytes: a band's decoder skips the rows above it, which only
// entropy-decodes them, and writes its own rows into the shared picture. The
// pixels are those of the decoding on one thread, row for row.
enum class BandDecoding {
  kDone,      // the picture is whole
  kStopped,   // `stop` was requested
  kNotTaken,  // decode it on one thread: see DecodeBands
};

// Decodes `data` (scaled down by `scaleDenominator`: 1, 2, 4 or 8) into
// `picture` in `bands` bands, or as many as suit the picture and the machine
// when `bands` is 0, telling `rows` (may be null) of the rows done from the
// top as the bands finish them.
//
// kNotTaken for a file of another kind, one too small for bands, one the
// decoding on one thread would refuse before it made the picture, a band that
// failed or warned (the decoding on one thread then gives the file's own
// failure, or its picture), a thread that could not be had, memory short.
// `keptRows` is then -1 when the picture was not made, else the rows of it
// that `rows` was told of: they are as the decoding on one thread writes them.
BandDecoding DecodeBands(std::span<const std::uint8_t> data, int scaleDenominator, int bands,
                         const std::stop_token* stop, DecodedRows* rows, Bitmap32* picture, int* keptRows) noexcept;

}  // namespace plenvu

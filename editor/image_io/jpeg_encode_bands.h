#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "editor/image_io/band_picture.h"

struct jpeg_compress_struct;

namespace plenvu {

// The save's JPEG settings on a libjpeg encoder of `width` x `height` rows
// of Bitmap32 pixels: baseline, 4:2:0, `quality`, no input smoothing, the JFIF
// header or not. Every JPEG the program writes is made with these.
void SetJpegSaveParameters(jpeg_compress_struct* cinfo, int width, int height, int quality, bool jfifHeader);

// A large JPEG is encoded in groups of rows on several threads. With a
// restart marker after every MCU row, libjpeg pads the bits to a byte and
// starts the DC predictions anew there, so a group of eight MCU rows encoded
// as a JPEG of its own holds the very entropy-coded bytes, restart markers
// within included, that the encoding of the whole picture holds for those
// rows; joined by the restart marker that falls between them, the groups are
// byte for byte what libjpeg writes for the whole picture with a restart
// after every MCU row. Small pictures are not worth the markers and the
// threads: they are encoded in one go, without restarts.
bool EncodesInGroups(int width, int height);

// Threads a grouped encoding uses at most, its own included. Where rows are
// made while they are encoded, the maker's threads take the rest.
int JpegGroupThreads();

// Room for a failure's message: libjpeg's longest.
inline constexpr std::size_t kJpegMessageSize = 200;

// Takes the encoded bytes in order; false when memory ran out.
using JpegByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// Encodes `picture`, read in order through `rows`, in groups and writes the
// file to `write` as the groups are done, from the top. The calling thread
// encodes groups itself and starts up to `threads` - 1 more only while rows
// made wait for it (every group is waiting in a whole picture), so that a
// maker slower than the encoder keeps every processor; their rows are copied
// out of the pipeline, a group to each. Any size up to 65500 rows; false with
// `message` (kJpegMessageSize) set when the encoding failed, and
// the failure of a band's making reads as black rows, as from any reader of
// a BandPipeline. Ends the reading (ReaderDone) in any case.
bool EncodeJpegInGroups(const BandPicture& picture, BandPipeline& rows, int quality, bool jfifHeader, int threads,
                        const JpegByteSink& write, char* message) noexcept;

}  // namespace plenvu

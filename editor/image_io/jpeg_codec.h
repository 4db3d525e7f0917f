#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <stop_token>
#include <vector>

#include "editor/image_io/band_picture.h"
#include "engine/bitmap32.h"

namespace plenvu {

// JPEG through libjpeg-turbo. Colour, grayscale and CMYK/YCCK files all load as
// an opaque picture, as stored (LoadImageFile turns it upright by its EXIF
// orientation). A damaged or truncated file throws ImageFileError with the
// decoder's own reason (the data that did arrive is never passed off as the
// whole picture); a file that lacks only its end marker loads, as every reader
// does. A size the data cannot hold is refused before anything is allocated.
//
// The rows of a picture being decoded, for another thread that follows them:
// `count` is kNotYet until the picture is allocated, then (with `bits`,
// `width` and `height` set before) the rows written so far from the top, and
// kNone once no more will come (the decoding failed or stopped, or its rows
// are not the picture's). Read `count` with acquire: the rows below it are there.
struct DecodedRows {
  static constexpr int kNotYet = -2, kNone = -1;
  std::atomic<int> count{kNotYet};
  const Color32* bits = nullptr;
  int width = 0, height = 0;
  // A failed decoding's picture, kept for a follower still reading its rows.
  Bitmap32 kept;
  // The decoding's picture is made: its rows are here, none written yet.
  void Start(const Bitmap32& picture) noexcept;
  void Publish(int rows) noexcept;
  // Waits until `count` is no longer `seen`; its new value.
  int WaitPast(int seen) const noexcept;
};

// `scaleDenominator` (1, 2, 4 or 8) asks libjpeg for a picture reduced while
// decoding, which is how thumbnails are made cheaply. A decoding whose `stop`
// is requested ends between rows and throws ImageFileError. `rows`, when
// given, is told of the rows as they are written.
Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data, int scaleDenominator = 1, std::stop_token stop = {},
                    DecodedRows* rows = nullptr);
// A large sequential JPEG is decoded in horizontal bands, each on a thread of
// its own, with the very pixels and failures of the decoding on one thread.
// This chooses the number of `bands`: 1 decodes on the calling thread alone,
// more take the bands for any picture of as many iMCU rows, 0 leaves it to the
// picture's size and the machine, as DecodeJpeg does.
Bitmap32 DecodeJpegInBands(std::span<const std::uint8_t> data, int scaleDenominator, int bands,
                           std::stop_token stop = {}, DecodedRows* rows = nullptr);

// Baseline JPEG, 4:2:0, the given quality. No input smoothing: it would blur the
// corrected picture before it is stored. An EXIF thumbnail goes without the JFIF
// header (`jfifHeader` false), as EXIF asks.
inline constexpr int kJpegSaveQuality = 90;
std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& picture, int quality = kJpegSaveQuality,
                                     bool jfifHeader = true);
// The same for a picture made in bands: each band is made on the calling
// thread while the encoder, on a thread of its own, writes the ones before.
// The same bytes as the picture made whole. Throws what the making throws.
std::vector<std::uint8_t> EncodeJpeg(const BandPicture& picture, int quality = kJpegSaveQuality,
                                     bool jfifHeader = true);

// EncodeJpeg's bytes (with the JFIF header), and DecodeJpeg(bytes,
// scaleDenominator) of them, made by a second thread that decodes the bytes
// while the encoder writes them: the reduced picture is ready when the
// encoding ends, not one decoding later. `reduced` is empty when that
// decoding failed.
struct EncodedJpeg {
  std::vector<std::uint8_t> bytes;
  Bitmap32 reduced;
};
EncodedJpeg EncodeJpegAndReduce(const Bitmap32& picture, int scaleDenominator, int quality = kJpegSaveQuality);
EncodedJpeg EncodeJpegAndReduce(const BandPicture& picture, int scaleDenominator, int quality = kJpegSaveQuality);

}  // namespace plenvu

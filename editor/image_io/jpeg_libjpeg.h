#pragma once

// What the JPEG coders of this folder share of libjpeg: the error manager
// that refuses damaged data, an encoder under it, the source over bytes in
// memory and the colour spaces of Bitmap32 rows. Only for jpeg_codec, jpeg_bands and
// jpeg_encode_bands.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <bit>

namespace plenvu {

// A decoding's rows are told to its follower in steps of this many: each may
// wake the follower.
constexpr unsigned kJpegRowStep = 16;

// The failure of a decoding whose stop was requested.
constexpr const char* kDecodingStopped = "przerwano";

// Bitmap32 rows as bytes: 0xAARRGGBB in native order; for an encoder, the
// alpha byte skipped.
constexpr J_COLOR_SPACE kBitmapColourSpace =
    std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kBitmapColourSpaceNoAlpha =
    std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// libjpeg reports through this; error_exit must never return (its default
// calls exit()), so errors, and the warnings that mean damaged picture data,
// leave through longjmp to the one function that holds the libjpeg object and
// nothing with a destructor. Other warnings only count in pub.num_warnings.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void InstallErrorManager(ErrorManager& manager);

// Runs `use` on a libjpeg encoder of its own; false with `message` set when
// libjpeg failed, through the longjmp of the error manager over frames that
// hold nothing with a destructor: `use` must hold none either. An encoder's
// warnings tell nothing of use.
template <class Use>
inline bool WithEncoder(Use&& use, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager errors;
  InstallErrorManager(errors);
  errors.pub.emit_message = [](j_common_ptr, int) {};
  cinfo.err = &errors.pub;
  if (setjmp(errors.jump)) {
    std::strcpy(message, errors.message);
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  use(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// libjpeg source over bytes in memory, which supplies the end marker where
// they end and notes it in `endSupplied`.
struct MemorySource {
  jpeg_source_mgr pub;
  const std::uint8_t* next;
  const std::uint8_t* end;
  bool endSupplied;
};

void InstallMemorySource(j_decompress_ptr cinfo, MemorySource* s, const std::uint8_t* data, std::size_t size);

// After the header: the scale and the output colour space every decoding of
// a file is set up with, and the output size. True for a CMYK (or YCCK)
// file, which comes out as CMYK.
bool SetDecodeOutput(j_decompress_ptr cinfo, int scaleDenominator);

// Whether `size` bytes of scan data can hold the picture whose header was read.
bool DataCanHoldPicture(j_decompress_ptr cinfo, std::size_t size);

}  // namespace plenvu

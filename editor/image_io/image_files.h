#pragma once

#include <cstdint>
#include <exception>
#include <stop_token>
#include <string>
#include <vector>

#include "editor/image_io/band_picture.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_codec.h"
#include "engine/bitmap32.h"

namespace plenvu {

enum class ImageFileKind { Jpeg, Png, Tiff };

// By the upper-cased extension (with its dot): one containing "TIF" is TIFF, else
// one containing "PNG" is PNG, anything else (no extension, ".bmp") is JPEG.
ImageFileKind ImageFileKindOf(const std::string& path);

// Loads a photo by its extension, a JPEG turned upright by its EXIF
// orientation. Throws ImageFileError: the program's and the decoders' messages
// read "Nie można odczytać pliku "<path>": <reason>"; the TIFF reader's English
// messages come as they are, with their own captions.
Bitmap32 LoadImageFile(const std::string& path);
// The same, with the EXIF block and JFIF density of the bytes decoded, which a
// save carries over whatever becomes of the file meanwhile (none for TIFF and PNG).
Bitmap32 LoadImageFile(const std::string& path, SourceExif& sourceExif);

// LoadImageFile in its two steps, for an opening begun on another thread
// before the program's window exists. ReadAndDecodeImageFile does the file's
// work and keeps its failures as LoadImageFile would throw them; a requested
// `stop` ends a JPEG's decoding early. TakeImageFile then reads the EXIF from
// the bytes on the taking thread, where the program's log is set up, and gives
// the picture or throws what LoadImageFile would have thrown, in its order:
// a read failure before the EXIF is read, a decoding failure after. `rows`,
// when given, follows the decoder's rows where they are the picture's, rows
// of the upright picture one after another (a JPEG not turned by its EXIF
// orientation), and is told kNone for any other file.
struct ReadImageFile {
  std::vector<std::uint8_t> bytes;  // none for TIFF
  Bitmap32 picture;
  std::exception_ptr readFailure, decodeFailure;
};
ReadImageFile ReadAndDecodeImageFile(const std::string& path, std::stop_token stop = {},
                                     DecodedRows* rows = nullptr) noexcept;
Bitmap32 TakeImageFile(ReadImageFile read, const std::string& path, SourceExif& sourceExif);

// Writes the picture by the target's extension: uncompressed TIFF, RGB PNG or
// JPEG of quality 90; a JPEG gets the source's EXIF block carried over when
// `settings.keepExif` is set. The file is written completely to a temporary
// file beside the target and renamed over it, so a failure leaves any old file
// untouched. Throws ImageFileError with a Polish message.
void SaveImageFile(const std::string& path, const Bitmap32& picture, const SourceExif& sourceExif,
                   const ExifSettings& settings);

// The same for a picture made in bands: a JPEG is written as they are made,
// and no full-size copy of the picture exists (TIFF and PNG make it whole
// first). The same file as the picture made whole.
void SaveImageFile(const std::string& path, const BandPicture& picture, const SourceExif& sourceExif,
                   const ExifSettings& settings);

// The same without metadata.
void SaveImageFile(const std::string& path, const Bitmap32& picture);

}  // namespace plenvu

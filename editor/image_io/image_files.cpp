#include "editor/image_io/image_files.h"

#include <new>
#include <stdexcept>
#include <utility>

#include "editor/image_io/exif_orientation.h"
#include "editor/image_io/file_bytes.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_thumbnail.h"
#include "editor/image_io/png_codec.h"
#include "editor/image_io/tiff_reader.h"
#include "editor/image_io/tiff_writer.h"
#include "framework/text/file_names.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::vector<std::uint8_t> Encode(ImageFileKind kind, const BandPicture& picture) {
  if (kind == ImageFileKind::Jpeg) return EncodeJpeg(picture);
  Bitmap32 made;
  const Bitmap32& whole = picture.whole ? *picture.whole : (made = MakeWhole(picture));
  return kind == ImageFileKind::Tiff ? EncodeTiff(whole) : EncodePng(whole);
}

// The thumbnail of the picture from its reduced decoding; failures read as
// CarryExifInto's own.
std::vector<std::uint8_t> ExifThumbnail(const Bitmap32& reduced, const BandPicture& picture) {
  try {
    return JpegThumbnailOfReduced(reduced, picture.width, picture.height);
  } catch (const std::exception& e) {
    throw ImageFileError(std::string("błąd EXIF: ") + e.what());
  }
}

void Save(const std::string& path, const BandPicture& picture, const SourceExif* sourceExif,
          const ExifSettings* settings) {
  const ImageFileKind kind = ImageFileKindOf(path);
  // Only JPEG output carries metadata. Its thumbnail is decoded from the
  // bytes while the encoder writes them.
  const bool carryExif = kind == ImageFileKind::Jpeg && sourceExif && settings && settings->keepExif;
  std::vector<std::uint8_t> bytes;
  Bitmap32 reduced;
  try {
    if (carryExif) {
      EncodedJpeg encoded = EncodeJpegAndReduce(picture, ThumbnailReduction(picture.width, picture.height));
      bytes = std::move(encoded.bytes);
      reduced = std::move(encoded.reduced);
    } else {
      bytes = Encode(kind, picture);
    }
  } catch (const BandMakingFailed& making) {
    making.Rethrow();  // the render's failure, not the writer's
  } catch (const std::bad_alloc&) {
    throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": za mało pamięci");
  } catch (const ImageFileError& e) {
    throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": " + e.what());
  }
  if (carryExif) {
    try {
      // Without the reduced picture (its decoding failed) the thumbnail is decoded anew.
      bytes = reduced.Empty() ? CarryExifInto(bytes, *sourceExif, *settings)
                              : CarryExifInto(bytes, ExifThumbnail(reduced, picture), *sourceExif, *settings);
    } catch (const std::bad_alloc&) {
      throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": za mało pamięci");
    } catch (const ImageFileError& e) {
      throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": " + e.what() +
                           "\nBez EXIF można zapisać po wyłączeniu \"Zachowaj EXIF\".");
    }
  }
  try {
    StringToFile({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, path);
  } catch (const std::runtime_error& e) {
    throw ImageFileError(e.what());
  }
}

}  // namespace

ImageFileKind ImageFileKindOf(const std::string& path) {
  const std::string extension = UpperText(ExtractFileExt(path));
  if (extension.find("TIF") != std::string::npos) return ImageFileKind::Tiff;
  if (extension.find("PNG") != std::string::npos) return ImageFileKind::Png;
  return ImageFileKind::Jpeg;
}

namespace {

std::string ReadingFailed(const std::string& path) { return "Nie można odczytać pliku " + Quoted(path); }

// The failure being handled as a load reports it: short of memory names the
// file, and a decoder's own reason follows the file's name.
std::exception_ptr LoadFailure(const std::string& path, bool decoding) noexcept {
  try {
    try {
      throw;
    } catch (const ImageFileError& e) {
      if (!decoding) throw;
      throw ImageFileError(ReadingFailed(path) + ": " + e.what());
    }
  } catch (const std::bad_alloc&) {
    try {
      return std::make_exception_ptr(ImageFileOutOfMemory(ReadingFailed(path) + ": za mało pamięci"));
    } catch (...) {
      return std::current_exception();
    }
  } catch (...) {
    return std::current_exception();
  }
}

// With no `sourceExif`, no EXIF is read and nothing of it logged.
Bitmap32 Take(ReadImageFile read, const std::string& path, SourceExif* sourceExif) {
  if (sourceExif) *sourceExif = SourceExif();
  if (read.readFailure) std::rethrow_exception(read.readFailure);
  // From the bytes decoded: the file may be replaced before the save.
  if (sourceExif) {
    try {
      if (ImageFileKindOf(path) != ImageFileKind::Tiff) *sourceExif = SourceExifOf(read.bytes, path);
    } catch (const std::bad_alloc&) {
      throw ImageFileOutOfMemory(ReadingFailed(path) + ": za mało pamięci");
    }
  }
  if (read.decodeFailure) std::rethrow_exception(read.decodeFailure);
  return std::move(read.picture);
}

}  // namespace

ReadImageFile ReadAndDecodeImageFile(const std::string& path, std::stop_token stop, DecodedRows* rows) noexcept {
  // Only an upright JPEG's decoder tells of its rows; DecodeJpeg tells of its own failure.
  struct NoRowsUnlessFollowed {
    DecodedRows* rows;
    ~NoRowsUnlessFollowed() {
      if (rows) rows->Publish(DecodedRows::kNone);
    }
  } noRows{rows};
  ReadImageFile read;
  ImageFileKind kind;
  try {
    kind = ImageFileKindOf(path);  // names its extension in a string: memory may run short already
    // The TIFF reader's failures are its own English boxes.
    if (kind == ImageFileKind::Tiff) {
      read.picture = LoadTiffFile(path);
      return read;
    }
    read.bytes = ReadFileBytes(path);
  } catch (...) {
    read.readFailure = LoadFailure(path, false);
    return read;
  }
  try {
    if (kind == ImageFileKind::Png) {
      read.picture = DecodePng(read.bytes);
    } else {
      // Upright as every viewer shows it: a camera stores a portrait sideways
      // and says so in its EXIF orientation, which the saved file resets.
      const int orientation = JpegExifOrientation(read.bytes);
      DecodedRows* upright = orientation == 1 ? std::exchange(noRows.rows, nullptr) : nullptr;
      read.picture = UprightPicture(DecodeJpeg(read.bytes, 1, stop, upright), orientation);
    }
  } catch (...) {
    read.decodeFailure = LoadFailure(path, true);
  }
  return read;
}

Bitmap32 TakeImageFile(ReadImageFile read, const std::string& path, SourceExif& sourceExif) {
  return Take(std::move(read), path, &sourceExif);
}

Bitmap32 LoadImageFile(const std::string& path) { return Take(ReadAndDecodeImageFile(path), path, nullptr); }

Bitmap32 LoadImageFile(const std::string& path, SourceExif& sourceExif) {
  return Take(ReadAndDecodeImageFile(path), path, &sourceExif);
}

void SaveImageFile(const std::string& path, const Bitmap32& picture, const SourceExif& sourceExif,
                   const ExifSettings& settings) {
  Save(path, BandPicture::Of(picture), &sourceExif, &settings);
}

void SaveImageFile(const std::string& path, const BandPicture& picture, const SourceExif& sourceExif,
                   const ExifSettings& settings) {
  Save(path, picture, &sourceExif, &settings);
}

void SaveImageFile(const std::string& path, const Bitmap32& picture) {
  Save(path, BandPicture::Of(picture), nullptr, nullptr);
}

}  // namespace plenvu

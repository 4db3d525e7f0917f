#include "editor/image_io/image_files.h"

#include <new>
#include <stdexcept>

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

Bitmap32 Load(const std::string& path, SourceExif* sourceExif) {
  const ImageFileKind kind = ImageFileKindOf(path);
  try {
    // The TIFF reader's failures are its own English boxes.
    if (kind == ImageFileKind::Tiff) return LoadTiffFile(path);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // From the bytes decoded: the file may be replaced before the save.
    if (sourceExif) *sourceExif = SourceExifOf(bytes, path);
    try {
      if (kind == ImageFileKind::Png) return DecodePng(bytes);
      // Upright as every viewer shows it: a camera stores a portrait sideways
      // and says so in its EXIF orientation, which the saved file resets.
      return UprightPicture(DecodeJpeg(bytes), JpegExifOrientation(bytes));
    } catch (const ImageFileError& e) {
      throw ImageFileError("Nie można odczytać pliku " + Quoted(path) + ": " + e.what());
    }
  } catch (const std::bad_alloc&) {
    throw ImageFileOutOfMemory("Nie można odczytać pliku " + Quoted(path) + ": za mało pamięci");
  }
}

}  // namespace

Bitmap32 LoadImageFile(const std::string& path) { return Load(path, nullptr); }

Bitmap32 LoadImageFile(const std::string& path, SourceExif& sourceExif) {
  sourceExif = SourceExif();
  return Load(path, &sourceExif);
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

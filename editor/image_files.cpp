/*
 * Picks a file format from a path's extension, then loads or saves pictures through the matching
 * codec, turning codec and memory failures into ImageFileError messages that name the path in
 * quotes. A save encodes the whole picture first, may then carry the source's EXIF into JPEG
 * output, and only after both succeed replaces the file. A failure in either step therefore throws
 * before anything is written.
 */
#include "editor/image_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>

#include "editor/file_bytes.h"
#include "editor/jpeg_codec.h"
#include "editor/png_codec.h"
#include "editor/tiff_reader.h"
#include "editor/tiff_writer.h"

namespace plenvu {

namespace {

// The extension is upper-cased so that ".tif", ".TIFF" and ".Tiff" all match alike. std::toupper
// gets the byte as unsigned char because a negative char is not a valid argument to it.
std::string UpperExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::toupper(c)); });
  return extension;
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::vector<std::uint8_t> Encode(ImageFileKind kind, const Bitmap32& picture) {
  // Tiff and Png return from the switch; Jpeg, and any value outside the enum, falls through to
  // the JPEG encoder below.
  switch (kind) {
    case ImageFileKind::Tiff: return EncodeTiff(picture);
    case ImageFileKind::Png: return EncodePng(picture);
    case ImageFileKind::Jpeg: break;
  }
  return EncodeJpeg(picture);
}

// A plain save passes both pointers null. The EXIF step runs only when both are set and keepExif
// is on.
void Save(const std::string& path, const Bitmap32& picture, const SourceExif* sourceExif,
          const ExifSettings* settings) {
  const ImageFileKind kind = ImageFileKindOf(path);
  std::vector<std::uint8_t> bytes;
  // An encoder's own ImageFileError is rethrown with the path in front, and running out of memory
  // becomes the same kind of error instead of escaping as std::bad_alloc.
  try {
    bytes = Encode(kind, picture);
  } catch (const std::bad_alloc&) {
    throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": za mało pamięci");
  } catch (const ImageFileError& e) {
    throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": " + e.what());
  }
  // Only JPEG output carries metadata.
  if (kind == ImageFileKind::Jpeg && sourceExif && settings && settings->keepExif) {
    // A metadata failure keeps the path prefix and adds a second line with a hint for saving
    // without EXIF.
    try {
      bytes = CarryExifInto(bytes, *sourceExif, *settings);
    } catch (const ImageFileError& e) {
      throw ImageFileError("Nie można zapisać pliku " + Quoted(path) + ": " + e.what() +
                           "\nBez EXIF można zapisać po wyłączeniu \"Zachowaj EXIF\".");
    }
  }
  WriteFileReplacing(path, bytes);
}

}  // namespace

// The match is by substring: ".tif" and ".tiff" both give Tiff. Anything else, including a path
// with no extension, is treated as JPEG, for loading as well as saving.
ImageFileKind ImageFileKindOf(const std::string& path) {
  const std::string extension = UpperExtension(path);
  if (extension.find("TIF") != std::string::npos) return ImageFileKind::Tiff;
  if (extension.find("PNG") != std::string::npos) return ImageFileKind::Png;
  return ImageFileKind::Jpeg;
}

// Only the PNG and JPEG decoders' errors get the path prefix. The outer handler still turns
// bad_alloc from reading the bytes, or from any of the three decoders, into an error naming the
// path.
Bitmap32 LoadImageFile(const std::string& path) {
  const ImageFileKind kind = ImageFileKindOf(path);
  try {
    // The TIFF reader's failures are its own English boxes.
    if (kind == ImageFileKind::Tiff) return LoadTiffFile(path);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    try {
      return kind == ImageFileKind::Png ? DecodePng(bytes) : DecodeJpeg(bytes);
    } catch (const ImageFileError& e) {
      throw ImageFileError("Nie można odczytać pliku " + Quoted(path) + ": " + e.what());
    }
  } catch (const std::bad_alloc&) {
    throw ImageFileError("Nie można odczytać pliku " + Quoted(path) + ": za mało pamięci");
  }
}

void SaveImageFile(const std::string& path, const Bitmap32& picture, const SourceExif& sourceExif,
                   const ExifSettings& settings) {
  Save(path, picture, &sourceExif, &settings);
}

// With no EXIF inputs, Save skips metadata whatever the format.
void SaveImageFile(const std::string& path, const Bitmap32& picture) { Save(path, picture, nullptr, nullptr); }

}  // namespace plenvu

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plenvu {

// The TIFF structure of an EXIF block, changed tag by tag and written again so
// that every byte the program does not change stays at its offset from the
// TIFF header. Maker notes hold offsets of their own, relative to that header
// or to bases that differ by maker and model (a Canon whose base is shifted by
// -128); a note that never moves keeps every one of them true without being
// understood. What grows goes into the room the changes set free (the old
// directories, the old thumbnail, replaced values) or after the old block.

// The directories the program reads and writes: IFD0, the Exif IFD, the GPS
// IFD and the interoperability IFD. IFD1 (the thumbnail) is always made anew.
enum class ExifIfd : std::uint8_t { Image, Photo, Gps, Interop };

namespace exif_tag {
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kXResolution = 0x011A;
inline constexpr std::uint16_t kYResolution = 0x011B;
inline constexpr std::uint16_t kResolutionUnit = 0x0128;
inline constexpr std::uint16_t kArtist = 0x013B;
inline constexpr std::uint16_t kYCbCrPositioning = 0x0213;
inline constexpr std::uint16_t kCopyright = 0x8298;
inline constexpr std::uint16_t kExifVersion = 0x9000;
inline constexpr std::uint16_t kComponentsConfiguration = 0x9101;
inline constexpr std::uint16_t kFlashpixVersion = 0xA000;
inline constexpr std::uint16_t kColorSpace = 0xA001;
inline constexpr std::uint16_t kPixelXDimension = 0xA002;
inline constexpr std::uint16_t kPixelYDimension = 0xA003;
}  // namespace exif_tag

// TIFF field types.
enum ExifType : std::uint16_t {
  kExifByte = 1,
  kExifAscii = 2,
  kExifShort = 3,
  kExifLong = 4,
  kExifRational = 5,
  kExifUndefined = 7,
};

class ExifBlock {
 public:
  // A new little-endian block with empty directories.
  ExifBlock();

  // Reads the directories of `tiff` (an APP1 "Exif" payload after its
  // signature). nullopt when it has no readable IFD0. An entry of an unknown
  // type or with a value outside the block, and a sub-directory that cannot
  // be read, are left out and named in LeftOut().
  static std::optional<ExifBlock> Parse(std::span<const std::uint8_t> tiff);
  const std::vector<std::string>& LeftOut() const { return leftOut_; }

  bool Has(ExifIfd ifd, std::uint16_t tag) const;
  // The text up to its first NUL, without surrounding blanks; empty when absent.
  std::string Text(ExifIfd ifd, std::uint16_t tag) const;
  // The first value of a BYTE, SHORT or LONG entry.
  std::optional<std::uint32_t> Number(ExifIfd ifd, std::uint16_t tag) const;
  // The entry's TIFF type; 0 when absent.
  std::uint16_t TypeOf(ExifIfd ifd, std::uint16_t tag) const;

  // Set a value, adding the entry when it is absent. Text is ASCII with its NUL.
  void SetText(ExifIfd ifd, std::uint16_t tag, const std::string& text);
  void SetShort(ExifIfd ifd, std::uint16_t tag, std::uint16_t value);
  void SetLong(ExifIfd ifd, std::uint16_t tag, std::uint32_t value);
  void SetRational(ExifIfd ifd, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
  void SetBytes(ExifIfd ifd, std::uint16_t tag, ExifType type, std::span<const std::uint8_t> bytes);
  // An ASCII entry without the NUL the standard ends it with gets one.
  void EndTextWithNul(ExifIfd ifd, std::uint16_t tag);

  // The block with its changes and `thumbnail` (a JPEG; none when empty) as IFD1.
  std::vector<std::uint8_t> Write(std::span<const std::uint8_t> thumbnail) const;

  // The source block as it was, without a thumbnail, with only the changes
  // that fit where the old values were; the tags of the others are added to
  // `notWritten`.
  std::vector<std::uint8_t> WriteInPlace(std::vector<std::uint16_t>* notWritten) const;

  struct Range {
    std::uint32_t begin;
    std::uint32_t end;
  };
  struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::vector<std::uint8_t> value;  // as stored, in the block's byte order
    // Where a value longer than four bytes lies in the source, while unchanged.
    std::optional<std::uint32_t> at;
    int sourceIndex = -1;  // the source entry it was read from; -1 when added
  };
  struct Directory {
    bool present = false;
    std::vector<Entry> entries;
    std::vector<Entry> sourceEntries;  // as read, for writing in place
    std::optional<Range> source;       // where the directory itself was
  };

 private:
  Entry* Find(ExifIfd ifd, std::uint16_t tag);
  const Entry* Find(ExifIfd ifd, std::uint16_t tag) const;
  void Set(ExifIfd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> value);
  void Put16(std::uint8_t* at, std::uint16_t v) const;
  void Put32(std::uint8_t* at, std::uint32_t v) const;

  bool bigEndian_ = false;
  std::vector<std::uint8_t> source_;  // the whole source block; a bare header for a new block
  std::array<Directory, 4> ifds_;
  std::vector<Range> thumbnailParts_;  // the source's IFD1, its values and its thumbnail
  std::vector<std::string> leftOut_;

  friend class ExifBlockReader;
  friend class ExifBlockWriter;
};

}  // namespace plenvu

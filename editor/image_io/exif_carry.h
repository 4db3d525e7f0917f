#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plenvu {

// The program's EXIF work, and the only place that knows exiv2: the source's
// block is read by exiv2 (whose warnings go to the log) and by ExifBlock,
// which writes it again with every camera byte where it was.

// Where the EXIF work reports what the user does not see: exiv2's warnings
// about a damaged block, entries that could not be carried over, a thumbnail
// made smaller to fit the block. Nothing is reported until it is set.
void SetExifLog(std::function<void(const std::string&)> write);

// The user's settings for the carry-over, passed in by the caller.
struct ExifSettings {
  bool keepExif = true;       // "ZachowajEXIF"
  std::string artist;         // "Artist": written when not empty (UTF-8)
  std::string copyright;      // "Copyright": likewise
  std::string shortVersion;   // the version without trailing ".0" parts
};

// The source photo's EXIF block, read from the bytes the photo was opened from:
// the default target is the photo itself, and its file may be replaced, renamed
// or deleted while the window is open; the camera data must survive all of it.
class SourceExif {
 public:
  SourceExif();
  SourceExif(SourceExif&&) noexcept;
  SourceExif& operator=(SourceExif&&) noexcept;
  ~SourceExif();

  // False for a photo that is not a JPEG, has no EXIF block or whose block could
  // not be read (then ReadError() says why, for the log). A source without a
  // block may still hold a JFIF density, which the saved JPEG keeps.
  bool Present() const;
  const std::string& ReadError() const { return readError_; }

  struct Block;
  const Block* block() const { return block_.get(); }

 private:
  friend SourceExif SourceExifOf(std::span<const std::uint8_t> photo);
  friend SourceExif SourceExifOf(std::span<const std::uint8_t> photo, const std::string& photoPath);
  friend SourceExif ReadSourceExif(const std::string& photoPath);
  std::unique_ptr<Block> block_;
  std::string readError_;
};

// Make and Model after the program's marks, for a source that has an EXIF block
// (empty = absent or empty tag): the first rule that matches applies. Model
// empty: "Plenvu"; Model naming Plenvu: unchanged; Make empty: "Plenvu"; Make
// naming Plenvu: unchanged; else " + Plenvu" after the Model.
struct CameraNames {
  std::string make;
  std::string model;
  bool operator==(const CameraNames&) const = default;
};
CameraNames MarkCameraNames(const CameraNames& source);

// Never throws: a source without a readable block simply has none.
SourceExif ReadSourceExif(const std::string& photoPath);
// The same from the photo's bytes.
SourceExif SourceExifOf(std::span<const std::uint8_t> photo);
// The same from the bytes read from `photoPath`, which the log names; never throws.
SourceExif SourceExifOf(std::span<const std::uint8_t> photo, const std::string& photoPath);

// The EXIF tag that marks the program's files, in the private tag range of
// IFD0; the listing shows it as "Editor".
inline constexpr std::uint16_t kEditorTag = 0xFE50;

// Returns `jpeg` with the carried-over block: the source's EXIF (or a new block
// naming the program as camera, at 72 dpi), Make and Model marked, Artist and
// Copyright from the settings, the "Editor" tag, Orientation normal, the pixel
// dimensions of the new picture and a new 200-pixel thumbnail made from `jpeg`
// itself; and the source's JFIF density. Every other source tag, maker notes
// included, keeps its bytes. A block over the 64 KB an APP1 segment holds
// gets a smaller thumbnail or none; when the source's tags alone fill it, it
// keeps them with only the marks that fit in place, and the log says what was
// left out. The compressed picture is copied, never re-encoded. Throws
// ImageFileError ("błąd EXIF: <reason>"), or std::bad_alloc when memory runs out.
std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, const SourceExif& source,
                                        const ExifSettings& settings);
// The same with the thumbnail made already (MakeJpegThumbnail of `jpeg`).
std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> thumbnail,
                                        const SourceExif& source, const ExifSettings& settings);

// The photo's EXIF block as "Name: value" lines for the EXIF window, with an
// "Editor" line added in memory when the block has none; nullopt when the photo
// has no block ("Brak exif").
std::optional<std::vector<std::string>> ExifListing(const std::string& photoPath);
// The same for the block read when the photo was opened.
std::optional<std::vector<std::string>> ExifListing(const SourceExif& source);

}  // namespace plenvu

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace plenvu {

// The marker segments of a JPEG file before its first scan, read without
// decoding anything. Every length is checked against the data: a segment that
// reaches past the end ends the list.
struct JpegSegment {
  std::uint8_t marker;                    // 0xE0 for APP0, 0xDA for the start of scan...
  std::size_t at;                         // where its 0xFF is
  std::size_t size;                       // marker, length field and payload
  std::span<const std::uint8_t> payload;  // after the length field
};
std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> jpeg);
// Whether `marker` starts a frame header, of any coding process.
bool IsJpegStartOfFrame(std::uint8_t marker);

// The picture's size from its frame header; nullopt when there is none.
struct JpegFrameSize {
  int width;
  int height;
};
std::optional<JpegFrameSize> JpegFrameSizeOf(std::span<const std::uint8_t> jpeg);

// The TIFF structure of the first APP1 "Exif" segment (after "Exif\0\0").
std::optional<std::span<const std::uint8_t>> JpegExifPayload(std::span<const std::uint8_t> jpeg);

// A JFIF header's version and pixel density: units 0 (aspect ratio only), 1
// (per inch) or 2 (per centimetre). Its thumbnail, if any, is not kept.
struct JfifHeader {
  std::uint8_t major = 1;
  std::uint8_t minor = 1;
  std::uint8_t units = 0;
  std::uint16_t x = 1;
  std::uint16_t y = 1;
  bool operator==(const JfifHeader&) const = default;
};
std::optional<JfifHeader> JpegJfifHeader(std::span<const std::uint8_t> jpeg);

// The largest TIFF structure one APP1 segment holds: 65535 less its length
// field and "Exif\0\0".
inline constexpr std::size_t kMaxExifPayload = 65535 - 2 - 6;

// `jpeg` with its JFIF and EXIF segments replaced: right after the start of
// image a JFIF header of `jfif` (none when nullopt), then the EXIF segment of
// `exifTiff`, then every other segment and the compressed data as they were.
std::vector<std::uint8_t> WithMetadataSegments(std::span<const std::uint8_t> jpeg,
                                               const std::optional<JfifHeader>& jfif,
                                               std::span<const std::uint8_t> exifTiff);

}  // namespace plenvu

/*
 * Reads the marker segments before a JPEG's first scan without decoding anything, and builds on
 * that list. The frame size, the Exif TIFF payload and the JFIF header come from the first segment
 * that matches. WithMetadataSegments rebuilds the header with new JFIF and Exif segments and
 * copies the rest byte for byte. Every reader goes through JpegHeaderSegments, so a header that is
 * cut short or has a bad length gives fewer segments, not an error.
 */
#include "editor/image_io/jpeg_markers.h"

#include <algorithm>
#include <cstring>

namespace plenvu {

namespace {

constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr std::uint8_t kJfifSignature[] = {'J', 'F', 'I', 'F', 0};

bool StartsWith(std::span<const std::uint8_t> data, std::span<const std::uint8_t> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

bool IsExif(const JpegSegment& s) { return s.marker == kApp1 && StartsWith(s.payload, kExifSignature); }
bool IsJfif(const JpegSegment& s) { return s.marker == kApp0 && StartsWith(s.payload, kJfifSignature); }

void PutSegment(std::vector<std::uint8_t>& out, std::uint8_t marker, std::span<const std::uint8_t> a,
                std::span<const std::uint8_t> b = {}) {
  // The length field counts its own two bytes but not the marker: a 14-byte JFIF payload gives 16,
  // written as 0x00 0x10.
  const std::size_t length = 2 + a.size() + b.size();
  out.insert(out.end(), {0xFF, marker, std::uint8_t(length >> 8), std::uint8_t(length)});
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
}

}  // namespace

// C0..CF but for DHT (C4), JPG (C8) and DAC (CC).
bool IsJpegStartOfFrame(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

std::vector<JpegSegment> JpegHeaderSegments(std::span<const std::uint8_t> jpeg) {
  std::vector<JpegSegment> segments;
  if (jpeg.size() < 2 || jpeg[0] != 0xFF || jpeg[1] != kStartOfImage) return segments;
  std::size_t i = 2;
  // The walk goes on only while a marker's 0xFF is where the previous segment ended; any other
  // byte ends the list.
  while (i + 1 < jpeg.size() && jpeg[i] == 0xFF) {
    const std::size_t at = i;
    while (i + 1 < jpeg.size() && jpeg[i + 1] == 0xFF) ++i;  // fill bytes
    // The marker byte and both length bytes must lie inside the data.
    if (i + 3 >= jpeg.size()) break;
    const std::uint8_t marker = jpeg[i + 1];
    if (marker == kEndOfImage) break;
    const std::size_t length = std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
    // A length under 2, or one reaching past the end, stops the list, so every segment returned
    // lies wholly inside the data.
    if (length < 2 || i + 2 + length > jpeg.size()) break;
    // The size is measured from `at`, so fill bytes before the marker belong to the segment: at 2,
    // one fill byte (i = 3) and length 16 give 3 + 2 + 16 - 2 = 19.
    segments.push_back({marker, at, i + 2 + length - at, jpeg.subspan(i + 4, length - 2)});
    // Entropy-coded data follows the scan header, so it is the last segment read.
    if (marker == kStartOfScan) break;
    i += 2 + length;
  }
  return segments;
}

std::optional<JpegFrameSize> JpegFrameSizeOf(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& s : JpegHeaderSegments(jpeg))
    if (IsJpegStartOfFrame(s.marker) && s.payload.size() >= 5)
      return JpegFrameSize{s.payload[3] << 8 | s.payload[4], s.payload[1] << 8 | s.payload[2]};
  return std::nullopt;
}

std::optional<std::span<const std::uint8_t>> JpegExifPayload(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& s : JpegHeaderSegments(jpeg))
    if (IsExif(s)) return s.payload.subspan(sizeof kExifSignature);
  return std::nullopt;
}

std::optional<JfifHeader> JpegJfifHeader(std::span<const std::uint8_t> jpeg) {
  for (const JpegSegment& s : JpegHeaderSegments(jpeg))
    if (IsJfif(s) && s.payload.size() >= 12) {
      const auto& p = s.payload;
      // The bytes after "JFIF\0" are the major and minor version, the units, then the x and y
      // density, each big-endian.
      return JfifHeader{p[5], p[6], p[7], std::uint16_t(p[8] << 8 | p[9]), std::uint16_t(p[10] << 8 | p[11])};
    }
  return std::nullopt;
}

std::vector<std::uint8_t> WithMetadataSegments(std::span<const std::uint8_t> jpeg,
                                               const std::optional<JfifHeader>& jfif,
                                               std::span<const std::uint8_t> exifTiff) {
  const std::vector<JpegSegment> segments = JpegHeaderSegments(jpeg);
  std::vector<std::uint8_t> out;
  out.reserve(jpeg.size() + exifTiff.size() + 64);
  out.insert(out.end(), {0xFF, kStartOfImage});
  if (jfif) {
    // No JFIF thumbnail: it would show the picture as it was.
    const std::uint8_t header[] = {'J',
                                   'F',
                                   'I',
                                   'F',
                                   0,
                                   jfif->major,
                                   jfif->minor,
                                   jfif->units,
                                   std::uint8_t(jfif->x >> 8),
                                   std::uint8_t(jfif->x),
                                   std::uint8_t(jfif->y >> 8),
                                   std::uint8_t(jfif->y),
                                   0,
                                   0};
    PutSegment(out, kApp0, header);
  }
  // The Exif segment is always written, holding only its signature when `exifTiff` is empty.
  PutSegment(out, kApp1, kExifSignature, exifTiff);
  // The end of the last header segment handled; the scan header and everything after it are
  // appended from here at the end.
  std::size_t copied = 2;
  for (const JpegSegment& s : segments) {
    // Old JFIF and Exif segments are dropped, but `copied` still moves past them so the tail copy
    // skips them.
    if (IsJfif(s) || IsExif(s)) {
      copied = s.at + s.size;
      continue;
    }
    if (s.marker == kStartOfScan) break;
    out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(s.at), jpeg.begin() + std::ptrdiff_t(s.at + s.size));
    copied = s.at + s.size;
  }
  // With no segments read, as for data under two bytes, `copied` stays 2 and min keeps the start
  // inside the data.
  out.insert(out.end(), jpeg.begin() + std::ptrdiff_t(std::min(copied, jpeg.size())), jpeg.end());
  return out;
}

}  // namespace plenvu

#include "editor/image_io/exif_carry.h"

// exiv2 0.27 still hands out std::auto_ptr, deprecated in C++11.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_thumbnail.h"

namespace plenvu {

struct SourceExif::Block {
  Exiv2::ExifData data;
};

namespace {

constexpr const char* kProductName = "Plenvu";
constexpr const char* kMakerAndProduct = "Mirvane Plenvu";
constexpr const char* kEditorName = "Editor";
constexpr std::size_t kListingValueLimit = 200;

constexpr const char* kMake = "Exif.Image.Make";
constexpr const char* kModel = "Exif.Image.Model";
constexpr const char* kArtist = "Exif.Image.Artist";
constexpr const char* kCopyright = "Exif.Image.Copyright";
constexpr const char* kOrientation = "Exif.Image.Orientation";
constexpr const char* kPixelX = "Exif.Photo.PixelXDimension";
constexpr const char* kPixelY = "Exif.Photo.PixelYDimension";

// exiv2 logs its warnings to stderr by default; the program reports failures itself.
void QuietExiv2() {
  static const bool quiet = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    return true;
  }();
  (void)quiet;
}

std::string Trimmed(std::string text) {
  auto blank = [](unsigned char c) { return std::isspace(c) || c == '\0'; };
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  return text;
}

std::string TextOf(const Exiv2::ExifData& data, const char* key) {
  auto it = data.findKey(Exiv2::ExifKey(key));
  return it == data.end() ? std::string() : Trimmed(it->toString());
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The shown name: our private tag is "Editor", as is any tag so named.
std::string NameOf(const Exiv2::Exifdatum& datum) {
  if (datum.groupName() == "Image" && datum.tag() == kEditorTag) return kEditorName;
  return datum.tagName();
}

Exiv2::ExifData::iterator FindEditor(Exiv2::ExifData& data) {
  return std::find_if(data.begin(), data.end(),
                      [](const Exiv2::Exifdatum& d) { return EqualsIgnoringCase(NameOf(d), kEditorName); });
}

void SetAscii(Exiv2::ExifData& data, const Exiv2::ExifKey& key, const std::string& text) {
  Exiv2::AsciiValue value(text);
  auto it = data.findKey(key);
  if (it == data.end())
    data.add(key, &value);
  else
    it->setValue(&value);
}

void SetAscii(Exiv2::ExifData& data, const char* key, const std::string& text) {
  SetAscii(data, Exiv2::ExifKey(key), text);
}

// The JPEG's size from its frame header, for the pixel-dimension tags.
bool JpegDimensions(std::span<const std::uint8_t> jpeg, std::uint32_t* width, std::uint32_t* height) {
  std::size_t i = 2;
  while (i + 9 < jpeg.size() && jpeg[i] == 0xFF) {
    const std::uint8_t marker = jpeg[i + 1];
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      *height = std::uint32_t(jpeg[i + 5] << 8 | jpeg[i + 6]);
      *width = std::uint32_t(jpeg[i + 7] << 8 | jpeg[i + 8]);
      return true;
    }
    i += 2 + (std::size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
  }
  return false;
}

void ApplyMarks(Exiv2::ExifData& data, bool fromSource, const ExifSettings& settings) {
  if (!fromSource) {
    SetAscii(data, kMake, kMakerAndProduct);
    SetAscii(data, kModel, settings.shortVersion);
  } else {
    const CameraNames before{TextOf(data, kMake), TextOf(data, kModel)};
    const CameraNames after = MarkCameraNames(before);
    if (after.make != before.make) SetAscii(data, kMake, after.make);
    if (after.model != before.model) SetAscii(data, kModel, after.model);
  }
  if (!settings.artist.empty()) SetAscii(data, kArtist, settings.artist);
  if (!settings.copyright.empty()) SetAscii(data, kCopyright, settings.copyright);

  const std::string editor = std::string(kMakerAndProduct) + " " + settings.shortVersion;
  auto existing = FindEditor(data);
  if (existing == data.end()) {
    SetAscii(data, Exiv2::ExifKey(kEditorTag, "Image"), editor);
  } else {
    Exiv2::AsciiValue value(editor);
    existing->setValue(&value);
  }
  data[kOrientation] = std::uint16_t(1);  // Horizontal (normal)
}

// A block copied from the camera describes the camera's picture size.
void UpdatePixelDimensions(Exiv2::ExifData& data, std::span<const std::uint8_t> jpeg) {
  std::uint32_t width = 0, height = 0;
  if (!JpegDimensions(jpeg, &width, &height)) return;
  for (const auto& [key, size] : {std::pair{kPixelX, width}, std::pair{kPixelY, height}}) {
    auto it = data.findKey(Exiv2::ExifKey(key));
    if (it == data.end()) continue;
    if (it->typeId() == Exiv2::unsignedShort && size <= 0xFFFF)
      *it = std::uint16_t(size);
    else
      *it = size;
  }
}

void ReplaceThumbnail(Exiv2::ExifData& data, std::span<const std::uint8_t> thumbnail) {
  Exiv2::ExifThumb thumb(data);
  thumb.erase();
  thumb.setJpegThumbnail(thumbnail.data(), long(thumbnail.size()), Exiv2::URational(72, 1),
                         Exiv2::URational(72, 1), 2);
}

std::string ListedValue(const Exiv2::Exifdatum& datum, const Exiv2::ExifData& data) {
  std::string text;
  try {
    text = datum.print(&data);
  } catch (const std::exception&) {
    text = datum.toString();
  }
  if (text.size() > kListingValueLimit) text = text.substr(0, kListingValueLimit) + "...";
  return text;
}

}  // namespace

SourceExif::SourceExif() = default;
SourceExif::SourceExif(SourceExif&&) noexcept = default;
SourceExif& SourceExif::operator=(SourceExif&&) noexcept = default;
SourceExif::~SourceExif() = default;

bool SourceExif::Present() const { return block_ && !block_->data.empty(); }

CameraNames MarkCameraNames(const CameraNames& source) {
  CameraNames result = source;
  if (source.model.empty())
    result.model = kProductName;
  else if (source.model.find(kProductName) != std::string::npos)
    ;
  else if (source.make.empty())
    result.make = kProductName;
  else if (source.make.find(kProductName) != std::string::npos)
    ;
  else
    result.model = source.model + " + " + kProductName;
  return result;
}

SourceExif ReadSourceExif(const std::string& photoPath) {
  QuietExiv2();
  SourceExif source;
  try {
    auto image = Exiv2::ImageFactory::open(photoPath);
    // Only a JPEG source carries its block over; TIFF and PNG sources start anew.
    if (image->mimeType() != "image/jpeg") return source;
    image->readMetadata();
    if (image->exifData().empty()) return source;
    source.block_ = std::make_unique<SourceExif::Block>();
    source.block_->data = image->exifData();
  } catch (const std::exception& e) {
    source.block_.reset();
    source.readError_ = e.what();
  }
  return source;
}

std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, const SourceExif& source,
                                        const ExifSettings& settings) {
  std::vector<std::uint8_t> thumbnail;
  try {
    thumbnail = MakeJpegThumbnail(jpeg);
  } catch (const std::exception& e) {
    throw ImageFileError(std::string("błąd EXIF: ") + e.what());
  }
  return CarryExifInto(jpeg, thumbnail, source, settings);
}

std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> thumbnail,
                                        const SourceExif& source, const ExifSettings& settings) {
  QuietExiv2();
  try {
    Exiv2::ExifData data;
    if (source.Present()) data = source.block()->data;
    ApplyMarks(data, source.Present(), settings);
    UpdatePixelDimensions(data, jpeg);
    ReplaceThumbnail(data, thumbnail);

    auto image = Exiv2::ImageFactory::open(jpeg.data(), long(jpeg.size()));
    image->readMetadata();
    image->setExifData(data);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.open();
    std::vector<std::uint8_t> bytes(io.size());
    const long read = io.read(bytes.data(), long(bytes.size()));
    io.close();
    if (read != long(bytes.size())) throw ImageFileError("niepełny zapis metadanych");
    return bytes;
  } catch (const std::exception& e) {
    throw ImageFileError(std::string("błąd EXIF: ") + e.what());
  }
}

std::optional<std::vector<std::string>> ExifListing(const std::string& photoPath) {
  SourceExif source = ReadSourceExif(photoPath);
  if (!source.Present()) return std::nullopt;
  Exiv2::ExifData data = source.block()->data;
  if (FindEditor(data) == data.end()) SetAscii(data, Exiv2::ExifKey(kEditorTag, "Image"), kMakerAndProduct);
  std::vector<std::string> lines;
  lines.reserve(data.count());
  for (const Exiv2::Exifdatum& datum : data) {
    // Image and Photo are the main block; other groups (GPS, thumbnail, maker
    // notes) are named so that repeated tag names stay apart.
    const std::string group = datum.groupName();
    const std::string prefix = (group == "Image" || group == "Photo") ? "" : group + ".";
    lines.push_back(prefix + NameOf(datum) + ": " + ListedValue(datum, data));
  }
  return lines;
}

}  // namespace plenvu

#pragma GCC diagnostic pop

/*
 * Carries the EXIF block of a JPEG source into a saved JPEG and lists a block's tags for display.
 * SourceExifOf finds the source's APP1 payload, lets exiv2 read the photo only for its warnings,
 * and parses the payload into an ExifBlock. CarryExifInto starts from that block or a newly built
 * one, applies the program's marks, updates the pixel dimensions and fits the written block into
 * the segment limit before WithMetadataSegments puts it in the JPEG. Log lines go to a
 * process-wide sink set by SetExifLog, prefixed with the photo path that a LogSubjectScope holds
 * while a read runs. ExifListing decodes a file or a stored payload with exiv2 and gives one line
 * per tag.
 */
#include "editor/image_io/exif_carry.h"

// exiv2 0.27 still hands out std::auto_ptr, deprecated in C++11.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>
#include <utility>

#include "editor/image_io/exif_block.h"
#include "editor/image_io/file_bytes.h"
#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_markers.h"
#include "editor/image_io/jpeg_thumbnail.h"

namespace plenvu {

// exif stays empty when the source had no payload or Parse failed; jfif is kept on its own, so the
// density can be carried even without an EXIF block.
struct SourceExif::Block {
  std::optional<ExifBlock> exif;
  std::optional<JfifHeader> jfif;
  // The block as the photo held it, for the listing.
  std::vector<std::uint8_t> payload;
};

namespace {

constexpr const char* kProductName = "Plenvu";
constexpr const char* kMakerAndProduct = "Mirvane Plenvu";
constexpr const char* kEditorName = "Editor";
// Listed values longer than this many characters are cut and end with "...".
constexpr std::size_t kListingValueLimit = 200;
// Smaller thumbnails tried, longer side in pixels, when the block would pass 64 KB.
constexpr int kSmallerThumbnails[] = {150, 100, 50};

using namespace exif_tag;

// A function-local static, so the sink exists on first use; while it is empty, Log does nothing.
std::function<void(const std::string&)>& LogSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

// What the log lines are about: the photo being read.
std::string& LogSubject() {
  // Empty outside any LogSubjectScope, so lines then carry only the "EXIF: " prefix.
  static std::string subject;
  return subject;
}

void Log(const std::string& text) {
  if (!LogSink()) return;
  const std::string& subject = LogSubject();
  // With the subject a.jpg and the text x, the sink receives: EXIF "a.jpg": x.
  LogSink()("EXIF" + (subject.empty() ? std::string() : " \"" + subject + "\"") + ": " + text);
}

class LogSubjectScope {
 public:
  // Keeps the outer subject and puts it back on destruction, so nested scopes, such as
  // SourceExifOf with a path calling the overload without one, restore what was there before.
  explicit LogSubjectScope(std::string subject) : previous_(std::exchange(LogSubject(), std::move(subject))) {}
  ~LogSubjectScope() { LogSubject() = std::move(previous_); }

 private:
  std::string previous_;
};

// The level is ignored; trailing line ends are stripped because each message becomes one log line,
// and a null message logs as empty text.
void Exiv2Message(int, const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  Log("exiv2: " + text);
}

// exiv2 reports a damaged block by warnings: they go to the log.
void RouteExiv2Messages() {
  // The static's initialiser runs once, so the level and the handler are set on the first call
  // only; every entry point that uses exiv2 calls this first.
  static const bool routed = [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
    Exiv2::LogMsg::setHandler(Exiv2Message);
    return true;
  }();
  (void)routed;
}

// Texts of different lengths are never equal; the characters go to tolower as unsigned char, so
// bytes above 127 are valid arguments.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The shown name: our private tag is "Editor", as is any tag so named.
std::string NameOf(const Exiv2::Exifdatum& datum) {
  // An Image-group datum with the editor tag is shown as "Editor", whatever name exiv2 gives it.
  if (datum.groupName() == "Image" && datum.tag() == kEditorTag) return kEditorName;
  return datum.tagName();
}

// Matches by shown name, ignoring case, so a datum in any group that exiv2 names "editor" also
// counts.
Exiv2::ExifData::iterator FindEditor(Exiv2::ExifData& data) {
  return std::find_if(data.begin(), data.end(),
                      [](const Exiv2::Exifdatum& d) { return EqualsIgnoringCase(NameOf(d), kEditorName); });
}

// A block for a source without one: the program as the camera, and what EXIF
// asks of every JPEG's block.
ExifBlock NewBlock(const ExifSettings& settings) {
  // The pixel dimensions start at 0; UpdatePixelDimensions later fills them from the saved JPEG's
  // frame.
  ExifBlock block;
  block.SetText(ExifIfd::Image, kMake, kMakerAndProduct);
  block.SetText(ExifIfd::Image, kModel, settings.shortVersion);
  block.SetRational(ExifIfd::Image, kXResolution, 72, 1);
  block.SetRational(ExifIfd::Image, kYResolution, 72, 1);
  block.SetShort(ExifIfd::Image, kResolutionUnit, 2);    // inches
  block.SetShort(ExifIfd::Image, kYCbCrPositioning, 1);  // centred
  // The versions are four ASCII digits without a NUL, stored as UNDEFINED, as EXIF writes them.
  const std::uint8_t exifVersion[] = {'0', '2', '3', '0'};
  const std::uint8_t flashpixVersion[] = {'0', '1', '0', '0'};
  const std::uint8_t components[] = {1, 2, 3, 0};  // Y, Cb, Cr
  block.SetBytes(ExifIfd::Photo, kExifVersion, kExifUndefined, exifVersion);
  block.SetBytes(ExifIfd::Photo, kComponentsConfiguration, kExifUndefined, components);
  block.SetBytes(ExifIfd::Photo, kFlashpixVersion, kExifUndefined, flashpixVersion);
  block.SetShort(ExifIfd::Photo, kColorSpace, 1);  // sRGB
  block.SetLong(ExifIfd::Photo, kPixelXDimension, 0);
  block.SetLong(ExifIfd::Photo, kPixelYDimension, 0);
  return block;
}

void ApplyMarks(ExifBlock& block, bool fromSource, const ExifSettings& settings) {
  if (fromSource) {
    const CameraNames before{block.Text(ExifIfd::Image, kMake), block.Text(ExifIfd::Image, kModel)};
    const CameraNames after = MarkCameraNames(before);
    if (after.make != before.make) block.SetText(ExifIfd::Image, kMake, after.make);
    if (after.model != before.model) block.SetText(ExifIfd::Image, kModel, after.model);
  }
  if (!settings.artist.empty()) block.SetText(ExifIfd::Image, kArtist, settings.artist);
  if (!settings.copyright.empty()) block.SetText(ExifIfd::Image, kCopyright, settings.copyright);
  block.SetText(ExifIfd::Image, kEditorTag, std::string(kMakerAndProduct) + " " + settings.shortVersion);
  block.SetShort(ExifIfd::Image, kOrientation, 1);  // Horizontal (normal)
  // As the standard writes text, also where a camera or an older save did not.
  for (std::uint16_t tag : {kMake, kModel, kArtist, kCopyright}) block.EndTextWithNul(ExifIfd::Image, tag);
}

// A block copied from the camera describes the camera's picture size.
void UpdatePixelDimensions(ExifBlock& block, std::span<const std::uint8_t> jpeg) {
  // When the frame size cannot be read, the dimensions stay as they were.
  const std::optional<JpegFrameSize> size = JpegFrameSizeOf(jpeg);
  if (!size) return;
  for (const auto& [tag, value] :
       {std::pair{kPixelXDimension, size->width}, std::pair{kPixelYDimension, size->height}}) {
    // A dimension tag missing from the block is not added.
    if (!block.Has(ExifIfd::Photo, tag)) continue;
    // A SHORT entry stays SHORT while the value fits in 16 bits: a width of 4000 is written as
    // SHORT, and 70000 turns the entry into a LONG.
    if (value <= 0xFFFF && block.TypeOf(ExifIfd::Photo, tag) == kExifShort)
      block.SetShort(ExifIfd::Photo, tag, std::uint16_t(value));
    else
      block.SetLong(ExifIfd::Photo, tag, std::uint32_t(value));
  }
}

// Known tags are named and the others are shown in hex, joined by ", ": the tags Make and 0x9286
// give "Make, 0x9286".
std::string TagNames(const std::vector<std::uint16_t>& tags) {
  static const std::pair<std::uint16_t, const char*> kNames[] = {
      {kMake, "Make"},           {kModel, "Model"},           {kOrientation, "Orientation"},
      {kArtist, "Artist"},       {kCopyright, "Copyright"},   {kEditorTag, kEditorName}};
  std::string names;
  for (std::uint16_t tag : tags) {
    auto it = std::find_if(std::begin(kNames), std::end(kNames), [&](const auto& n) { return n.first == tag; });
    // "0x" with four hex digits and the NUL takes 7 bytes, within the 8 here.
    char number[8];
    std::snprintf(number, sizeof number, "0x%04x", tag);
    names += (names.empty() ? "" : ", ") + std::string(it != std::end(kNames) ? it->second : number);
  }
  return names;
}

// The block as written, within the 64 KB of its segment: the thumbnail is the
// one thing that gives way; then the changes that do not fit in place.
std::vector<std::uint8_t> FittedBlock(const ExifBlock& block, std::span<const std::uint8_t> thumbnail) {
  // The tries go in order: the full thumbnail, the smaller sizes, no thumbnail, and last the
  // source block written in place. With no thumbnail, the first write already has none, so the
  // next step is the in-place write.
  std::vector<std::uint8_t> tiff = block.Write(thumbnail);
  if (tiff.size() <= kMaxExifPayload) return tiff;
  if (!thumbnail.empty()) {
    const Bitmap32 picture = DecodeJpeg(thumbnail);
    for (int side : kSmallerThumbnails) {
      // Sizes not below the decoded thumbnail's longer side are skipped: for a 120x90 thumbnail,
      // 150 is skipped and 100 and 50 are tried.
      if (side >= std::max(picture.Width(), picture.Height())) continue;
      tiff = block.Write(JpegThumbnailOfReduced(picture, picture.Width(), picture.Height(), side));
      if (tiff.size() <= kMaxExifPayload) {
        Log("miniatura zmniejszona do " + std::to_string(side) + " pikseli, by blok zmieścił się w 64 KB");
        return tiff;
      }
    }
    // An empty span makes Write leave out the thumbnail.
    tiff = block.Write({});
    if (tiff.size() <= kMaxExifPayload) {
      Log("zapisany bez miniatury, by blok zmieścił się w 64 KB");
      return tiff;
    }
  }
  std::vector<std::uint16_t> notWritten;
  // Drops the thumbnail and every change that does not fit where the old value was; if even that
  // passes the limit, the save fails.
  tiff = block.WriteInPlace(&notWritten);
  if (tiff.size() > kMaxExifPayload) throw ImageFileError("blok EXIF jest większy niż 64 KB");
  Log("blok źródła wypełnia 64 KB: zapisany bez miniatury" +
      (notWritten.empty() ? std::string() : " i bez zmian: " + TagNames(notWritten)));
  return tiff;
}

// print gets the whole data, since some tags are shown using others; if printing throws, the raw
// value text is listed.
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

// True only for a JPEG source whose block could be parsed.
bool SourceExif::Present() const { return block_ && block_->exif; }

void SetExifLog(std::function<void(const std::string&)> write) { LogSink() = std::move(write); }

// An empty model becomes the product name; a model or make that already holds it is left alone, so
// repeated saves add nothing; an empty make becomes the product name; otherwise model "Bar"
// becomes "Bar + " followed by the product name.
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

// A std::exception from reading the file or from the block yields a SourceExif that holds only
// readError_, so the caller never sees the throw.
SourceExif ReadSourceExif(const std::string& photoPath) {
  const LogSubjectScope subject(photoPath);
  try {
    return SourceExifOf(ReadFileBytes(photoPath));
  } catch (const std::exception& e) {
    SourceExif source;
    source.readError_ = e.what();
    return source;
  }
}

SourceExif SourceExifOf(std::span<const std::uint8_t> photo, const std::string& photoPath) {
  const LogSubjectScope subject(photoPath);
  try {
    return SourceExifOf(photo);
  } catch (const std::exception& e) {
    SourceExif source;
    source.readError_ = e.what();
    return source;
  }
}

// Can throw; the two overloads above turn a failure into readError_.
SourceExif SourceExifOf(std::span<const std::uint8_t> photo) {
  RouteExiv2Messages();
  SourceExif source;
  // Only a JPEG source carries its block over; TIFF and PNG sources start anew.
  if (JpegHeaderSegments(photo).empty()) return source;
  // The block is made even when there is no EXIF payload, so the JFIF header can still be carried.
  source.block_ = std::make_unique<SourceExif::Block>();
  source.block_->jfif = JpegJfifHeader(photo);
  const auto payload = JpegExifPayload(photo);
  if (!payload) return source;
  source.block_->payload.assign(payload->begin(), payload->end());
  try {
    // Read by exiv2 as well, for its warnings about a damaged block.
    auto image = Exiv2::ImageFactory::open(photo.data(), long(photo.size()));
    image->readMetadata();
  } catch (const std::exception& e) {
    Log(std::string("exiv2: ") + e.what());
  }
  source.block_->exif = ExifBlock::Parse(*payload);
  // readError_ is set but the payload stays, so ExifListing can still show what exiv2 makes of it.
  if (!source.block_->exif) {
    source.readError_ = "nieczytelny blok EXIF";
    Log(source.readError_);
    return source;
  }
  for (const std::string& entry : source.block_->exif->LeftOut()) Log("pominięty wpis " + entry);
  return source;
}

// The thumbnail is made from the JPEG being saved. bad_alloc passes through untouched, and any
// other failure becomes an ImageFileError.
std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, const SourceExif& source,
                                        const ExifSettings& settings) {
  std::vector<std::uint8_t> thumbnail;
  try {
    thumbnail = MakeJpegThumbnail(jpeg);
  } catch (const std::bad_alloc&) {
    throw;  // the caller's to say, as for any other step of a save
  } catch (const std::exception& e) {
    throw ImageFileError(std::string("błąd EXIF: ") + e.what());
  }
  return CarryExifInto(jpeg, thumbnail, source, settings);
}

std::vector<std::uint8_t> CarryExifInto(std::span<const std::uint8_t> jpeg, std::span<const std::uint8_t> thumbnail,
                                        const SourceExif& source, const ExifSettings& settings) {
  try {
    if (JpegHeaderSegments(jpeg).empty()) throw ImageFileError("to nie jest plik JPEG");
    const bool fromSource = source.Present();
    // A copy is changed, so the source's block stays as read for later saves.
    ExifBlock block = fromSource ? *source.block()->exif : NewBlock(settings);
    ApplyMarks(block, fromSource, settings);
    UpdatePixelDimensions(block, jpeg);
    // The source's density; a new block's 72 dpi; none where the camera wrote none.
    std::optional<JfifHeader> jfif = source.block() ? source.block()->jfif : std::nullopt;
    // The default header is used only when there is neither a source JFIF header nor a source EXIF
    // block; a source that has EXIF but no JFIF gets none.
    if (!jfif && !fromSource) jfif = JfifHeader{1, 1, 1, 72, 72};
    return WithMetadataSegments(jpeg, jfif, FittedBlock(block, thumbnail));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    throw ImageFileError(std::string("błąd EXIF: ") + e.what());
  }
}

namespace {

// Empty data gives nullopt. Otherwise an editor entry is added to the caller's data when no datum
// already has that name, so the listing always shows one.
std::optional<std::vector<std::string>> ListingOf(Exiv2::ExifData& data) {
  if (data.empty()) return std::nullopt;
  if (FindEditor(data) == data.end()) {
    const Exiv2::AsciiValue editor(kMakerAndProduct);
    data.add(Exiv2::ExifKey(kEditorTag, "Image"), &editor);
  }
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

}  // namespace

// Gives nullopt for a file that is not a JPEG and whenever exiv2 fails to open or read it.
std::optional<std::vector<std::string>> ExifListing(const std::string& photoPath) {
  RouteExiv2Messages();
  const LogSubjectScope subject(photoPath);
  Exiv2::ExifData data;
  try {
    auto image = Exiv2::ImageFactory::open(photoPath);
    if (image->mimeType() != "image/jpeg") return std::nullopt;
    image->readMetadata();
    data = image->exifData();
  } catch (const std::exception& e) {
    Log(std::string("exiv2: ") + e.what());
    return std::nullopt;
  }
  return ListingOf(data);
}

// Lists the payload as the photo held it, not the changed block; nullopt when there is no block,
// the payload is empty or exiv2 cannot decode it.
std::optional<std::vector<std::string>> ExifListing(const SourceExif& source) {
  if (!source.block() || source.block()->payload.empty()) return std::nullopt;
  RouteExiv2Messages();
  const std::vector<std::uint8_t>& payload = source.block()->payload;
  Exiv2::ExifData data;
  try {
    Exiv2::ExifParser::decode(data, payload.data(), uint32_t(payload.size()));
  } catch (const std::exception& e) {
    Log(std::string("exiv2: ") + e.what());
    return std::nullopt;
  }
  return ListingOf(data);
}

}  // namespace plenvu

#pragma GCC diagnostic pop

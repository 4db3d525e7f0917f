// What the EXIF carry-over writes, read back by exiftool rather than by the
// exiv2 the program itself uses.
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "bench/full_save.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "tests/editor/image_io/test_image_io_fixtures.h"

namespace plenvu {
namespace {

using testing::CommandOutput;
using testing::Noise;
using testing::Ramps;
using testing::ReadAll;
using testing::TempDir;
using testing::TestData;
using testing::WriteAll;

// exiftool's listing: "Family0:Family1:Tag" -> the value as JSON, numbers as
// numbers (-n), binary data as base64 (-b), so that a value that moved is
// compared by its bytes. A tag found again in the same group gets "#2", "#3"...
// in the order exiftool read them (its own copy numbers count across groups,
// so they shift with tags elsewhere).
using Listing = std::map<std::string, std::string>;

Listing Exiftool(const std::string& path, const std::string& options = "") {
  const std::string json = CommandOutput("exiftool -j -a -G0:1:4 -n -b " + options + " '" + path + "' 2>/dev/null");
  const QJsonArray files = QJsonDocument::fromJson(QByteArray::fromStdString(json)).array();
  Listing listing;
  if (files.isEmpty()) return listing;
  // "JFIF:Copy1:XResolution" -> base "JFIF:JFIF:XResolution", copy 1.
  std::map<std::string, std::map<int, std::string>> copies;
  const QJsonObject tags = files.at(0).toObject();
  for (auto it = tags.begin(); it != tags.end(); ++it) {
    std::vector<std::string> parts;
    std::stringstream key(it.key().toStdString());
    for (std::string part; std::getline(key, part, ':');) parts.push_back(part);
    int copy = 0;
    if (parts.size() >= 3 && parts[parts.size() - 2].starts_with("Copy")) {
      copy = std::stoi(parts[parts.size() - 2].substr(4));
      parts.erase(parts.end() - 2);
    }
    if (parts.size() == 2) parts.insert(parts.begin(), parts.front());
    std::string base;
    for (const auto& part : parts) base += (base.empty() ? "" : ":") + part;
    copies[base][copy] = QJsonDocument(QJsonArray{it.value()}).toJson(QJsonDocument::Compact).toStdString();
  }
  for (const auto& [base, values] : copies) {
    int n = 0;
    for (const auto& [copy, value] : values) listing[base + (n++ ? "#" + std::to_string(n) : "")] = value;
  }
  return listing;
}

std::string Value(const Listing& listing, const std::string& key) {
  auto it = listing.find(key);
  return it == listing.end() ? "<none>" : it->second;
}

std::string Group0(const std::string& key) { return key.substr(0, key.find(':')); }
std::string TagName(const std::string& key) {
  const std::string name = key.substr(key.rfind(':') + 1);
  return name.substr(0, name.find('#'));
}

std::set<std::string> Warnings(const Listing& listing) {
  std::set<std::string> warnings;
  for (const auto& [key, value] : listing)
    if (Group0(key) == "ExifTool" && TagName(key) == "Warning") warnings.insert(value);
  return warnings;
}

// The tags the carry-over is meant to change: the camera names, the
// orientation, the picture's size, the thumbnail's directory; and the
// offsets of values that may move, whose values are compared by their bytes.
bool MeantToChange(const std::string& key) {
  static const std::set<std::string> kChanged = {"EXIF:IFD0:Make", "EXIF:IFD0:Model", "EXIF:IFD0:Orientation",
                                                 "EXIF:ExifIFD:ExifImageWidth", "EXIF:ExifIFD:ExifImageHeight"};
  static const std::regex kOffset(".*(Offset|Offsets|Start)$");
  return kChanged.count(key) || key.starts_with("EXIF:IFD1:") || std::regex_match(TagName(key), kOffset);
}

// Every EXIF, maker-note and JFIF tag of the source that the result lacks
// or holds otherwise, and every one it gained, one line each.
std::vector<std::string> Differences(const Listing& source, const Listing& result) {
  const std::set<std::string> kCompared = {"EXIF", "MakerNotes", "JFIF"};
  std::vector<std::string> lines;
  for (const auto& [key, value] : source)
    if (kCompared.count(Group0(key)) && !MeantToChange(key) && Value(result, key) != value)
      lines.push_back(key + ": " + value.substr(0, 80) + " -> " + Value(result, key).substr(0, 80));
  for (const auto& [key, value] : result)
    if (kCompared.count(Group0(key)) && !MeantToChange(key) && !source.count(key))
      lines.push_back(key + ": added " + value.substr(0, 80));
  return lines;
}

ExifSettings Settings(std::string artist = {}, std::string copyright = {}) {
  return {true, std::move(artist), std::move(copyright), "1.2"};
}

// Lines the carry-over logs while the object lives.
class CapturedExifLog {
 public:
  CapturedExifLog() {
    SetExifLog([this](const std::string& line) { lines_.push_back(line); });
  }
  ~CapturedExifLog() { SetExifLog(nullptr); }
  std::string Joined() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all;
  }

 private:
  std::vector<std::string> lines_;
};

// Every camera JPEG of the test data, loaded, rendered at full resolution and
// saved as the window saves it: exiftool reads every EXIF and maker-note tag
// of the result as it read the source's, and warns of nothing new.
TEST(ExifCarriedOverByExiftool, EveryCameraPhotoKeepsEveryTagAndMakerNote) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  std::vector<std::string> unreadable;
  int saved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TestData(""))) {
    if (entry.path().extension() != ".jpg") continue;
    const std::string name = entry.path().filename().string();
    const std::string source = entry.path().string();
    Bitmap32 full;
    try {
      full = LoadImageFile(source);
    } catch (const ImageFileError&) {
      unreadable.push_back(name);
      continue;
    }
    const std::string target = dir / name;
    Engine engine;
    FullSaveSetup setup(full);
    SaveImageFile(target, setup.Render(full, engine), ReadSourceExif(source), Settings());
    ++saved;

    const Listing before = Exiftool(source);
    const Listing after = Exiftool(target);
    ASSERT_FALSE(after.empty()) << name;
    const std::vector<std::string> differences = Differences(before, after);
    EXPECT_TRUE(differences.empty()) << name << ":\n" << ::testing::PrintToString(differences);
    const std::set<std::string> old = Warnings(before);
    for (const std::string& warning : Warnings(after)) EXPECT_TRUE(old.count(warning)) << name << ": " << warning;
    EXPECT_EQ(Value(after, "EXIF:IFD0:Orientation"), "[1]") << name;
    EXPECT_EQ(Value(after, "EXIF:ExifIFD:ExifImageWidth") == "<none>" ||
                  Value(after, "EXIF:ExifIFD:ExifImageWidth") == "[" + std::to_string(full.Width()) + "]",
              true)
        << name;
  }
  EXPECT_GE(saved, 5);
  EXPECT_EQ(unreadable, std::vector<std::string>{"corrupted.jpg"});
}

// The Canon's maker notes are read from offsets shifted by -128; saved, they
// read as before, value for value.
TEST(ExifCarriedOverByExiftool, ShiftedCanonMakerNotesKeepTheirValues) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  const std::string source = TestData("canon_hdr_NO.jpg");
  SaveImageFile(dir / "c.jpg", Ramps(300, 400), ReadSourceExif(source), Settings());
  const Listing before = Exiftool(source), after = Exiftool(dir / "c.jpg");
  int makerNotes = 0;
  for (const auto& [key, value] : before) makerNotes += Group0(key) == "MakerNotes";
  EXPECT_GT(makerNotes, 80);
  for (const char* key : {"MakerNotes:Canon:MaxAperture", "MakerNotes:Canon:FocalUnits", "MakerNotes:Canon:LensType",
                          "MakerNotes:Canon:CanonFirmwareVersion", "MakerNotes:Canon:AFImageWidth"})
    EXPECT_EQ(Value(after, key), Value(before, key)) << key;
  EXPECT_EQ(Value(after, "EXIF:IFD0:Model"), "[\"Canon PowerShot SX60 HS + Plenvu\"]");
}

// The byte counts exiftool shows for the ASCII tags: the text and its NUL.
TEST(ExifCarriedOverByExiftool, TextTagsEndWithTheirNul) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  for (const std::string& source : {TestData("DSCN0010.jpg"), dir / "plain.jpg"}) {
    WriteAll(dir / "plain.jpg", EncodeJpeg(Ramps(40, 30)));
    SaveImageFile(dir / "o.jpg", Ramps(64, 48), ReadSourceExif(source), Settings("Jan Kowalski", "CC BY 4.0"));
    const std::string verbose = CommandOutput("exiftool -v3 '" + dir / "o.jpg" + "'");
    // "  | 2)  Model = COOLPIX P6000 + Plenvu" then "  |     - Tag 0x0110 (23 bytes, string[23]):"
    const std::regex entry(R"(\d+\)\s+(\w+) = ([^\n]*)\n[^\n]*- Tag 0x[0-9a-f]+ \((\d+) bytes, string)");
    std::map<std::string, std::pair<std::string, std::size_t>> texts;
    for (auto it = std::sregex_iterator(verbose.begin(), verbose.end(), entry); it != std::sregex_iterator(); ++it)
      texts.emplace((*it)[1].str(), std::pair{(*it)[2].str(), std::stoul((*it)[3].str())});
    for (const char* tag : {"Make", "Model", "Artist", "Copyright", "Exif_0xfe50"}) {
      ASSERT_TRUE(texts.count(tag)) << source << " " << tag;
      EXPECT_EQ(texts[tag].second, texts[tag].first.size() + 1) << source << " " << tag << " = " << texts[tag].first;
    }
  }
}

// A JPEG with the given TIFF structure as its EXIF block, put in by hand.
std::vector<std::uint8_t> WithExifBlock(const std::vector<std::uint8_t>& tiff) {
  const std::vector<std::uint8_t> plain = EncodeJpeg(Ramps(64, 48));
  const std::size_t length = 2 + 6 + tiff.size();
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, std::uint8_t(length >> 8), std::uint8_t(length), 'E', 'x',
                                    'i',  'f',  0,    0};
  jpeg.insert(jpeg.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.end(), plain.begin() + 2, plain.end());
  return jpeg;
}

// Little-endian TIFF bytes, written as the test lays them out.
struct TiffBytes {
  std::vector<std::uint8_t> bytes{'I', 'I', 42, 0, 8, 0, 0, 0};
  void U16(unsigned v) { bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)}); }
  void U32(unsigned v) { U16(v & 0xFFFF), U16(v >> 16); }
  void Entry(unsigned tag, unsigned type, unsigned count, unsigned value) {
    U16(tag), U16(type), U32(count), U32(value);
  }
};

// An entry of a type the standard does not know is left out: copied, it made
// the whole saved block unreadable to exiftool.
TEST(ExifCarriedOverByExiftool, AnEntryOfAnInvalidTypeIsLeftOut) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  TiffBytes t;
  // IFD0 at 8: 5 entries (8 + 2 + 60 + 4 = 74), the Exif IFD at 74 (1 entry, 18 bytes), values from 92.
  t.U16(5);
  t.Entry(0x010F, 2, 4, 'C' | 'a' << 8 | 'm' << 16);  // Make "Cam"
  t.Entry(0x0110, 2, 8, 92);                          // Model "Model X"
  t.Entry(0x1234, 0, 1, 7);                           // type 0
  t.Entry(0x4321, 200, 2, 9);                         // type 200
  t.Entry(0x8769, 4, 1, 74);                          // Exif IFD
  t.U32(0);
  t.U16(1);
  t.Entry(0x829A, 5, 1, 100);  // ExposureTime 1/125
  t.U32(0);
  for (char c : std::string("Model X")) t.bytes.push_back(std::uint8_t(c));
  t.bytes.push_back(0);
  t.U32(1), t.U32(125);
  ASSERT_EQ(t.bytes.size(), 108u);
  WriteAll(dir / "source.jpg", WithExifBlock(t.bytes));

  SaveImageFile(dir / "o.jpg", Ramps(64, 48), ReadSourceExif(dir / "source.jpg"), Settings());
  const Listing after = Exiftool(dir / "o.jpg", "-u");
  EXPECT_EQ(Value(after, "EXIF:IFD0:Make"), "[\"Cam\"]");
  EXPECT_EQ(Value(after, "EXIF:IFD0:Model"), "[\"Model X + Plenvu\"]");
  EXPECT_EQ(Value(after, "EXIF:ExifIFD:ExposureTime"), "[0.008]");
  EXPECT_EQ(Value(after, "EXIF:IFD0:Exif_0xfe50"), "[\"Mirvane Plenvu 1.2\"]");
  EXPECT_EQ(Value(after, "EXIF:IFD0:Exif_0x1234"), "<none>");
  EXPECT_EQ(Value(after, "EXIF:IFD0:Exif_0x4321"), "<none>");
  EXPECT_TRUE(Warnings(after).empty()) << ::testing::PrintToString(Warnings(after));
}

// A JPEG whose EXIF block holds a UserComment of `commentSize` characters
// (and an Orientation of 6, to see it reset).
void MakeSourceWithComment(const std::string& path, std::size_t commentSize) {
  WriteAll(path, EncodeJpeg(Ramps(300, 200)));
  auto image = Exiv2::ImageFactory::open(path);
  Exiv2::ExifData data;
  data["Exif.Image.Make"] = "NIKON";
  data["Exif.Image.Model"] = "E1";
  data["Exif.Image.Orientation"] = std::uint16_t(6);
  data["Exif.Photo.UserComment"] = "charset=Ascii " + std::string(commentSize, 'c');
  image->setExifData(data);
  image->writeMetadata();
}

// The thumbnail is the one thing that gives way to the 64 KB of an EXIF
// segment: made smaller, or left out, never a source tag.
TEST(ExifCarriedOverByExiftool, ABlockNearItsLimitKeepsEveryTagOverTheThumbnail) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  const struct {
    std::size_t comment;
    bool marked;       // the program's marks fit beside the source's tags
    const char* logs;  // what the log says
  } cases[] = {
      {20000, true, ""},
      {58000, true, "miniatura zmniejszona"},
      {65300, true, "bez miniatury"},
      {65420, false, "Editor"},
  };
  for (const auto& c : cases) {
    const std::string source = dir / "source.jpg";
    MakeSourceWithComment(source, c.comment);
    CapturedExifLog log;
    // Noise makes a large thumbnail.
    SaveImageFile(dir / "o.jpg", Noise(640, 480), ReadSourceExif(source), Settings());
    const Listing before = Exiftool(source), after = Exiftool(dir / "o.jpg", "-u");
    const std::string comment = Value(after, "EXIF:ExifIFD:UserComment");
    EXPECT_TRUE(comment == Value(before, "EXIF:ExifIFD:UserComment"))
        << c.comment << " characters; the result's comment: " << comment.substr(0, 40) << "... (" << comment.size()
        << ")";
    EXPECT_EQ(Value(after, "EXIF:IFD0:Orientation"), "[1]") << c.comment;
    EXPECT_EQ(Value(after, "EXIF:IFD0:Model"), c.marked ? "[\"E1 + Plenvu\"]" : "[\"E1\"]") << c.comment;
    EXPECT_EQ(Value(after, "EXIF:IFD0:Exif_0xfe50") != "<none>", c.marked) << c.comment;
    EXPECT_NE(log.Joined().find(c.logs), std::string::npos) << c.comment << "\n" << log.Joined();
    EXPECT_TRUE(Warnings(after).empty()) << c.comment << ::testing::PrintToString(Warnings(after));
  }
}

// A source without EXIF gets a block as the standard asks of one; the JFIF
// density of any source stays.
TEST(ExifCarriedOverByExiftool, ANewBlockHasItsResolutionAndTheDensityStays) {
  PLENVU_REQUIRE_EXIFTOOL();
  TempDir dir;
  const struct {
    int units, density;  // JFIF of the source; units -1: a PNG source
    bool exif;
  } cases[] = {{1, 72, false}, {1, 240, true}, {2, 350, false}, {1, 350, true}, {0, 1, false}, {-1, 0, false}};
  for (const auto& c : cases) {
    std::string source = dir / "source.jpg";
    if (c.units < 0) {
      source = dir / "source.png";
      SaveImageFile(source, Ramps(40, 30));
    } else {
      std::vector<std::uint8_t> jpeg = EncodeJpeg(Ramps(40, 30));
      // The encoder's JFIF header: units at 13, densities at 14 and 16.
      jpeg[13] = std::uint8_t(c.units);
      jpeg[14] = jpeg[16] = std::uint8_t(c.density >> 8);
      jpeg[15] = jpeg[17] = std::uint8_t(c.density);
      WriteAll(source, jpeg);
      if (c.exif) {
        auto image = Exiv2::ImageFactory::open(source);
        Exiv2::ExifData data;
        data["Exif.Image.Make"] = "NIKON";
        image->setExifData(data);
        image->writeMetadata();
      }
    }
    SaveImageFile(dir / "o.jpg", Ramps(64, 48), ReadSourceExif(source), Settings());
    const Listing after = Exiftool(dir / "o.jpg");
    const std::string what = std::to_string(c.units) + "/" + std::to_string(c.density);
    if (c.units < 0) {
      EXPECT_EQ(Value(after, "JFIF:JFIF:ResolutionUnit"), "[1]") << what;
      EXPECT_EQ(Value(after, "JFIF:JFIF:XResolution"), "[72]") << what;
    } else {
      EXPECT_EQ(Value(after, "JFIF:JFIF:ResolutionUnit"), "[" + std::to_string(c.units) + "]") << what;
      EXPECT_EQ(Value(after, "JFIF:JFIF:XResolution"), "[" + std::to_string(c.density) + "]") << what;
      EXPECT_EQ(Value(after, "JFIF:JFIF:YResolution"), "[" + std::to_string(c.density) + "]") << what;
    }
    if (c.exif) continue;
    EXPECT_EQ(Value(after, "EXIF:IFD0:Make"), "[\"Mirvane Plenvu\"]") << what;
    EXPECT_EQ(Value(after, "EXIF:IFD0:XResolution"), "[72]") << what;
    EXPECT_EQ(Value(after, "EXIF:IFD0:YResolution"), "[72]") << what;
    EXPECT_EQ(Value(after, "EXIF:IFD0:ResolutionUnit"), "[2]") << what;
    EXPECT_EQ(Value(after, "EXIF:IFD0:YCbCrPositioning"), "[1]") << what;
    EXPECT_EQ(Value(after, "EXIF:ExifIFD:ExifImageWidth"), "[64]") << what;
    // exiftool's check of the standard finds nothing but our private tag.
    const std::string validation = CommandOutput("exiftool -validate -warning -a -s3 '" + dir / "o.jpg" + "'");
    EXPECT_EQ(validation, "1 Warning (minor)\n[minor] Unknown IFD0 tag 0xfe50\n") << what;
  }
}

}  // namespace
}  // namespace plenvu

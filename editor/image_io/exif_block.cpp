/*
 * Parses a TIFF-structured EXIF block into four directories of entries (IFD0, Exif, GPS, Interop),
 * lets callers read and replace values, and writes the block back. Reading follows pointer entries
 * into the sub-directories, keeps each directory's source range and a copy of its original
 * entries, and records in leftOut_ each entry it cannot carry. It also notes IFD1 and its
 * thumbnail bytes as space that can be reused. Both ways of writing start from a copy of the
 * source bytes. Write frees the old structure into a Room of free ranges and places directories,
 * values and a new thumbnail there or at the end; WriteInPlace keeps every directory at its old
 * offset and reports each tag it could not fit. Pointer entries read from the source are not kept
 * as entries; they are rebuilt from where each child directory ends up.
 */
#include "editor/image_io/exif_block.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace plenvu {

namespace {

using Range = ExifBlock::Range;
using Entry = ExifBlock::Entry;

constexpr std::uint16_t kExifIfdPointer = 0x8769;
constexpr std::uint16_t kGpsIfdPointer = 0x8825;
constexpr std::uint16_t kInteropIfdPointer = 0xA005;
constexpr std::uint16_t kCompression = 0x0103;
constexpr std::uint16_t kStripOffsets = 0x0111;
constexpr std::uint16_t kStripByteCounts = 0x0117;
constexpr std::uint16_t kJpegInterchangeFormat = 0x0201;
constexpr std::uint16_t kJpegInterchangeFormatLength = 0x0202;
constexpr std::uint16_t kTiffIfdType = 13;
// The header holds the byte order mark, the 16-bit 42 and the 32-bit offset of IFD0, as Parse
// reads them. No directory or value may start inside it.
constexpr std::uint32_t kHeaderSize = 8;
// An entry is a tag, a type, a count, and 4 bytes that hold the value inline or the offset where
// it lies.
constexpr std::uint32_t kEntrySize = 12;

// The size of one value of a TIFF type; 0 for a type the standard does not know.
std::uint32_t TypeSize(std::uint16_t type) {
  // The table is indexed by type number. A type past its end gives 0, and ReadEntry then leaves
  // the entry out.
  static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

Entry NewEntry(std::uint16_t tag, std::uint16_t type = 0, std::uint32_t count = 0,
               std::vector<std::uint8_t> value = {}) {
  Entry e;
  e.tag = tag;
  e.type = type;
  e.count = count;
  e.value = std::move(value);
  return e;
}

// The size is the 2-byte count, 12 bytes per entry and the 4-byte next-directory offset: 3 entries
// take 2 + 36 + 4 = 42 bytes.
std::uint32_t DirectorySize(std::size_t entries) { return std::uint32_t(2 + kEntrySize * entries + 4); }

// Where the value of an entry with `at` lies.
Range ValueRange(const Entry& e) { return {*e.at, std::uint32_t(*e.at + e.value.size())}; }

const char* IfdName(ExifIfd ifd) {
  static constexpr const char* kNames[] = {"IFD0", "Exif", "GPS", "Interop"};
  return kNames[std::size_t(ifd)];
}

// Always four hex digits: tag 0x0103 prints as "0x0103", 6 characters plus the terminator in the
// 8-byte buffer.
std::string Hex(std::uint16_t tag) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", tag);
  return text;
}

// The sub-directory a pointer entry of `ifd` leads to.
std::optional<ExifIfd> ChildOf(ExifIfd ifd, std::uint16_t tag) {
  // Only three parent and tag pairs lead to a child. GPS has none, and an Exif pointer tag found
  // inside the Exif directory is kept as an ordinary entry.
  if (ifd == ExifIfd::Image && tag == kExifIfdPointer) return ExifIfd::Photo;
  if (ifd == ExifIfd::Image && tag == kGpsIfdPointer) return ExifIfd::Gps;
  if (ifd == ExifIfd::Photo && tag == kInteropIfdPointer) return ExifIfd::Interop;
  return std::nullopt;
}

std::uint16_t PointerTag(ExifIfd child) {
  // Any value other than Photo or Gps maps to the Interop pointer tag.
  return child == ExifIfd::Photo ? kExifIfdPointer : child == ExifIfd::Gps ? kGpsIfdPointer : kInteropIfdPointer;
}

// Reads and writes 16- and 32-bit values in the block's byte order: big-endian for a block
// starting "MM", little-endian for "II".
class ByteOrder {
 public:
  explicit ByteOrder(bool big) : big_(big) {}
  std::uint16_t Get16(const std::uint8_t* p) const {
    return big_ ? std::uint16_t(p[0] << 8 | p[1]) : std::uint16_t(p[1] << 8 | p[0]);
  }
  std::uint32_t Get32(const std::uint8_t* p) const {
    return big_ ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  }
  void Put16(std::uint8_t* p, std::uint16_t v) const {
    p[big_ ? 0 : 1] = std::uint8_t(v >> 8);
    p[big_ ? 1 : 0] = std::uint8_t(v);
  }
  void Put32(std::uint8_t* p, std::uint32_t v) const {
    // Byte i carries bits 8i to 8i+7, counted from the low end for little-endian and from the high
    // end for big-endian: 0x12345678 little-endian is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[big_ ? 3 - i : i] = std::uint8_t(v >> (8 * i));
  }
  // Every value of a BYTE, SHORT, LONG or IFD entry.
  std::vector<std::uint32_t> Numbers(const Entry& e) const {
    std::vector<std::uint32_t> values;
    const std::uint32_t size = TypeSize(e.type);
    // Other types give an empty list, which Number reports as no value. A trailing partial value
    // is dropped: 5 bytes of SHORT give 2 numbers.
    if (e.type != kExifByte && e.type != kExifShort && e.type != kExifLong && e.type != kTiffIfdType) return values;
    for (std::size_t at = 0; at + size <= e.value.size(); at += size)
      values.push_back(size == 1 ? e.value[at] : size == 2 ? Get16(&e.value[at]) : Get32(&e.value[at]));
    return values;
  }

 private:
  bool big_;
};

// Free room in the block: sorted, disjoint, never empty ranges.
class Room {
 public:
  // Each add re-sorts and then merges ranges that overlap or touch: adding [4,8) to [0,4) and
  // [10,12) leaves [0,8) and [10,12).
  void Add(Range r) {
    if (r.begin >= r.end) return;
    ranges_.push_back(r);
    std::sort(ranges_.begin(), ranges_.end(), [](Range a, Range b) { return a.begin < b.begin; });
    std::vector<Range> merged;
    for (Range x : ranges_)
      if (!merged.empty() && x.begin <= merged.back().end)
        merged.back().end = std::max(merged.back().end, x.end);
      else
        merged.push_back(x);
    ranges_ = std::move(merged);
  }
  // r is cut out of every range it overlaps, leaving at most two pieces of each: removing [4,6)
  // from [0,10) leaves [0,4) and [6,10).
  void Remove(Range r) {
    std::vector<Range> kept;
    for (Range x : ranges_) {
      if (r.end <= x.begin || r.begin >= x.end) {
        kept.push_back(x);
        continue;
      }
      if (x.begin < r.begin) kept.push_back({x.begin, r.begin});
      if (r.end < x.end) kept.push_back({r.end, x.end});
    }
    ranges_ = std::move(kept);
  }
  bool Contains(Range r) const {
    return std::any_of(ranges_.begin(), ranges_.end(), [&](Range x) { return x.begin <= r.begin && r.end <= x.end; });
  }
  // The first even offset where `size` bytes fit, taken out of the room.
  std::optional<std::uint32_t> Take(std::uint32_t size) {
    for (Range x : ranges_) {
      // An odd start is moved up one byte: in a free [5,20), a 10-byte value goes at 6, leaving
      // [5,6) and [16,20). The sum is taken in 64 bits so a range near the top of the offset space
      // cannot wrap.
      const std::uint32_t start = x.begin + (x.begin & 1);
      if (std::uint64_t(start) + size <= x.end) {
        Remove({start, start + size});
        return start;
      }
    }
    return std::nullopt;
  }
  // Room reaching the end of the block is cut off with it: the new end.
  std::uint32_t TrimEnd(std::uint32_t end) {
    // The last free range, if it reaches end, is dropped and end moves back to its start: with end
    // 100 and a free [60,100), the block ends at 60.
    while (!ranges_.empty() && ranges_.back().end >= end && ranges_.back().begin < end) {
      end = ranges_.back().begin;
      ranges_.pop_back();
    }
    return end;
  }
  const std::vector<Range>& ranges() const { return ranges_; }

 private:
  std::vector<Range> ranges_;
};

}  // namespace

// ---------------------------------------------------------------- reading

class ExifBlockReader {
 public:
  // The reader fills the block's fields directly. Its byte order is taken from bigEndian_, which
  // Parse sets before building it.
  ExifBlockReader(ExifBlock& block) : b_(block), order_(block.bigEndian_) {}

  // Reads one directory and the sub-directories its pointers lead to; the
  // offset of the next directory (IFD1 after IFD0) in `next`.
  bool ReadDirectory(ExifIfd ifd, std::uint32_t offset, std::uint32_t* next) {
    const std::vector<std::uint8_t>& data = b_.source_;
    // The count and every 12-byte entry must lie inside the data. The 4-byte next offset may be
    // missing, so dir.source is clipped to the end of the data.
    if (offset < kHeaderSize || std::uint64_t(offset) + 2 > data.size()) return false;
    const std::uint32_t count = order_.Get16(&data[offset]);
    if (std::uint64_t(offset) + 2 + std::uint64_t(kEntrySize) * count > data.size()) return false;
    ExifBlock::Directory& dir = b_.ifds_[std::size_t(ifd)];
    dir.present = true;
    const std::uint64_t end = std::uint64_t(offset) + DirectorySize(count);
    dir.source = Range{offset, std::uint32_t(std::min<std::uint64_t>(end, data.size()))};
    for (std::uint32_t k = 0; k < count; ++k) {
      // Unreadable entries are skipped, with the reason noted by ReadEntry. Pointer entries become
      // child directories instead of entries.
      std::optional<Entry> entry = ReadEntry(ifd, offset + 2 + kEntrySize * k);
      if (!entry) continue;
      if (const auto child = ChildOf(ifd, entry->tag)) {
        ReadChild(ifd, *child, *entry);
        continue;
      }
      // sourceIndex ties the live entry to its untouched copy in sourceEntries, which WriteInPlace
      // compares against. An entry with a negative index is treated there as new.
      entry->sourceIndex = int(dir.sourceEntries.size());
      dir.sourceEntries.push_back(*entry);
      dir.entries.push_back(std::move(*entry));
    }
    // The next offset sits in the directory's last 4 bytes. A directory cut short by the end of
    // the data gives 0, which means no IFD1.
    if (next) *next = end <= data.size() ? order_.Get32(&data[std::size_t(end) - 4]) : 0;
    return true;
  }

  // The source's IFD1 with its values and its thumbnail: room once a new one is made.
  void ReadThumbnailParts(std::uint32_t offset) {
    const std::vector<std::uint8_t>& data = b_.source_;
    // The bounds are the same as in ReadDirectory, but a bad IFD1 only loses thumbnail room; Parse
    // still succeeds.
    if (offset < kHeaderSize || std::uint64_t(offset) + 2 > data.size()) return;
    const std::uint32_t count = order_.Get16(&data[offset]);
    const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t(offset) + DirectorySize(count), data.size());
    b_.thumbnailParts_.push_back({offset, std::uint32_t(end)});
    std::map<std::uint16_t, std::vector<std::uint32_t>> numbers;
    // The loop stops at the first entry that is not wholly inside the data.
    for (std::uint32_t k = 0; k < count && offset + 2 + kEntrySize * (k + 1) <= data.size(); ++k) {
      const std::uint32_t at = offset + 2 + kEntrySize * k;
      // No directory is given, so problems in IFD1 are not added to leftOut_.
      const std::optional<Entry> entry = ReadEntry(std::nullopt, at);
      if (!entry) continue;
      if (entry->at) b_.thumbnailParts_.push_back(ValueRange(*entry));
      numbers[entry->tag] = order_.Numbers(*entry);
    }
    // The i-th offset is paired with the i-th length over the shorter list, and each piece is
    // clipped to the data. A piece that starts in the header or is empty is dropped: offset 5000
    // with length 2000 in 6000 bytes gives [5000,6000). A tag that is absent yields an empty list
    // through operator[], so nothing is added.
    auto addPieces = [&](std::uint16_t offsetsTag, std::uint16_t sizesTag) {
      const auto& offsets = numbers[offsetsTag];
      const auto& sizes = numbers[sizesTag];
      for (std::size_t i = 0; i < std::min(offsets.size(), sizes.size()); ++i) {
        const std::uint64_t pieceEnd = std::min<std::uint64_t>(std::uint64_t(offsets[i]) + sizes[i], data.size());
        if (offsets[i] >= kHeaderSize && offsets[i] < pieceEnd)
          b_.thumbnailParts_.push_back({offsets[i], std::uint32_t(pieceEnd)});
      }
    };
    addPieces(kJpegInterchangeFormat, kJpegInterchangeFormatLength);
    addPieces(kStripOffsets, kStripByteCounts);
  }

 private:
  // nullopt, with the reason noted when `ifd` is given, for an entry that
  // cannot be carried.
  std::optional<Entry> ReadEntry(std::optional<ExifIfd> ifd, std::uint32_t at) {
    const std::vector<std::uint8_t>& data = b_.source_;
    Entry e;
    // The callers make sure all 12 bytes of the entry lie inside the data.
    e.tag = order_.Get16(&data[at]);
    e.type = order_.Get16(&data[at + 2]);
    e.count = order_.Get32(&data[at + 4]);
    const std::uint32_t size = TypeSize(e.type);
    auto leaveOut = [&](const std::string& why) -> std::optional<Entry> {
      if (ifd) b_.leftOut_.push_back(std::string(IfdName(*ifd)) + " " + Hex(e.tag) + ": " + why);
      return std::nullopt;
    };
    if (size == 0) return leaveOut("nieznany typ " + std::to_string(e.type));
    const std::uint64_t bytes = std::uint64_t(size) * e.count;
    std::uint64_t from = at + 8;
    // A value of up to 4 bytes sits in the entry itself. A larger one lies at an offset that must
    // be past the header, with the whole value inside the data. e.at stays empty for inline
    // values, which is how the writer tells the two apart: 3 SHORTs make 6 bytes, read from the
    // offset.
    if (bytes > 4) {
      from = order_.Get32(&data[at + 8]);
      if (from < kHeaderSize || from + bytes > data.size()) return leaveOut("wartość poza blokiem");
      e.at = std::uint32_t(from);
    }
    e.value.assign(data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + bytes));
    return e;
  }

  // A second pointer to a directory that was already read is reported and ignored. A pointer that
  // is not exactly one number, or that leads to an unreadable directory, is reported, and whatever
  // the attempt filled in is cleared.
  void ReadChild(ExifIfd parent, ExifIfd child, const Entry& pointer) {
    const std::vector<std::uint32_t> offsets = order_.Numbers(pointer);
    const std::string name = std::string(IfdName(parent)) + " " + Hex(pointer.tag);
    if (b_.ifds_[std::size_t(child)].present) {
      b_.leftOut_.push_back(name + ": drugi wskaźnik katalogu " + IfdName(child));
    } else if (pointer.count != 1 || offsets.size() != 1 || !ReadDirectory(child, offsets[0], nullptr)) {
      b_.ifds_[std::size_t(child)] = {};
      b_.leftOut_.push_back(name + ": nieczytelny katalog " + IfdName(child));
    }
  }

  ExifBlock& b_;
  ByteOrder order_;
};

// The default block is just an "II" header pointing at offset 8, with IFD0 marked present, so
// Write can build a whole block from nothing.
ExifBlock::ExifBlock() : source_{'I', 'I', 42, 0, 8, 0, 0, 0} { ifds_[0].present = true; }

// Only "II" or "MM" followed by 42 is accepted, and IFD0 must read. ifds_[0] is reset because the
// constructor marked it present for the empty block.
std::optional<ExifBlock> ExifBlock::Parse(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < kHeaderSize) return std::nullopt;
  ExifBlock block;
  if (tiff[0] == 'M' && tiff[1] == 'M')
    block.bigEndian_ = true;
  else if (tiff[0] != 'I' || tiff[1] != 'I')
    return std::nullopt;
  const ByteOrder order(block.bigEndian_);
  if (order.Get16(&tiff[2]) != 42) return std::nullopt;
  block.source_.assign(tiff.begin(), tiff.end());
  block.ifds_[0] = {};
  ExifBlockReader reader(block);
  std::uint32_t next = 0;
  if (!reader.ReadDirectory(ExifIfd::Image, order.Get32(&tiff[4]), &next)) return std::nullopt;
  reader.ReadThumbnailParts(next);
  return block;
}

// ---------------------------------------------------------------- values

ExifBlock::Entry* ExifBlock::Find(ExifIfd ifd, std::uint16_t tag) {
  // The first entry with the tag is returned. The pointer stays valid only until a Set inserts
  // into the same directory, since vector insertion can move the entries.
  auto& entries = ifds_[std::size_t(ifd)].entries;
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.tag == tag; });
  return it == entries.end() ? nullptr : &*it;
}

const ExifBlock::Entry* ExifBlock::Find(ExifIfd ifd, std::uint16_t tag) const {
  return const_cast<ExifBlock*>(this)->Find(ifd, tag);
}

bool ExifBlock::Has(ExifIfd ifd, std::uint16_t tag) const { return Find(ifd, tag) != nullptr; }

std::string ExifBlock::Text(ExifIfd ifd, std::uint16_t tag) const {
  const Entry* e = Find(ifd, tag);
  if (!e) return {};
  // Text stops at the first NUL and is trimmed of ASCII whitespace at both ends: "  ab \0x" gives
  // "ab".
  std::string text(e->value.begin(), std::find(e->value.begin(), e->value.end(), std::uint8_t(0)));
  const auto blank = [](unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  text.erase(std::find_if_not(text.rbegin(), text.rend(), blank).base(), text.end());
  text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
  return text;
}

// Only the first value is returned, and an entry of any other type than BYTE, SHORT, LONG or IFD
// gives nullopt.
std::optional<std::uint32_t> ExifBlock::Number(ExifIfd ifd, std::uint16_t tag) const {
  const Entry* e = Find(ifd, tag);
  if (!e) return std::nullopt;
  const std::vector<std::uint32_t> values = ByteOrder(bigEndian_).Numbers(*e);
  if (values.empty()) return std::nullopt;
  return values.front();
}

std::uint16_t ExifBlock::TypeOf(ExifIfd ifd, std::uint16_t tag) const {
  const Entry* e = Find(ifd, tag);
  return e ? e->type : 0;
}

// Clearing at marks the value as new. Write then places it afresh, and WriteInPlace tries to fit
// it into the old value's bytes.
void ExifBlock::Set(ExifIfd ifd, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                    std::vector<std::uint8_t> value) {
  Directory& dir = ifds_[std::size_t(ifd)];
  dir.present = true;
  Entry* e = Find(ifd, tag);
  if (!e) {
    // Directories are sorted by tag.
    auto it = std::find_if(dir.entries.begin(), dir.entries.end(), [&](const Entry& x) { return x.tag > tag; });
    e = &*dir.entries.insert(it, NewEntry(tag));
  }
  e->type = type;
  e->count = count;
  e->value = std::move(value);
  e->at.reset();
}

void ExifBlock::Put16(std::uint8_t* at, std::uint16_t v) const { ByteOrder(bigEndian_).Put16(at, v); }
void ExifBlock::Put32(std::uint8_t* at, std::uint32_t v) const { ByteOrder(bigEndian_).Put32(at, v); }

// The count includes the closing NUL: "abc" gives count 4.
void ExifBlock::SetText(ExifIfd ifd, std::uint16_t tag, const std::string& text) {
  std::vector<std::uint8_t> value(text.begin(), text.end());
  value.push_back(0);
  const auto count = std::uint32_t(value.size());
  Set(ifd, tag, kExifAscii, count, std::move(value));
}

void ExifBlock::SetShort(ExifIfd ifd, std::uint16_t tag, std::uint16_t v) {
  std::vector<std::uint8_t> value(2);
  Put16(value.data(), v);
  Set(ifd, tag, kExifShort, 1, std::move(value));
}

void ExifBlock::SetLong(ExifIfd ifd, std::uint16_t tag, std::uint32_t v) {
  std::vector<std::uint8_t> value(4);
  Put32(value.data(), v);
  Set(ifd, tag, kExifLong, 1, std::move(value));
}

void ExifBlock::SetRational(ExifIfd ifd, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
  std::vector<std::uint8_t> value(8);
  Put32(value.data(), numerator);
  Put32(value.data() + 4, denominator);
  Set(ifd, tag, kExifRational, 1, std::move(value));
}

// The count is the number of values in the bytes: 8 bytes as SHORT give count 4.
void ExifBlock::SetBytes(ExifIfd ifd, std::uint16_t tag, ExifType type, std::span<const std::uint8_t> bytes) {
  Set(ifd, tag, type, std::uint32_t(bytes.size() / TypeSize(type)), {bytes.begin(), bytes.end()});
}

// Only an ASCII entry that does not already end in NUL is changed; an empty one becomes a single
// NUL.
void ExifBlock::EndTextWithNul(ExifIfd ifd, std::uint16_t tag) {
  Entry* e = Find(ifd, tag);
  if (!e || e->type != kExifAscii || (!e->value.empty() && e->value.back() == 0)) return;
  std::vector<std::uint8_t> value = e->value;
  value.push_back(0);
  Set(ifd, tag, kExifAscii, std::uint32_t(value.size()), std::move(value));
}

// ---------------------------------------------------------------- writing

class ExifBlockWriter {
 public:
  // out_ starts as a copy of the source bytes, so every byte that is not overwritten or cleared
  // stays as it was.
  explicit ExifBlockWriter(const ExifBlock& block) : b_(block), order_(block.bigEndian_), out_(block.source_) {}

  std::vector<std::uint8_t> Write(std::span<const std::uint8_t> thumbnail) {
    // Room: the old directories, the values replaced, the old thumbnail; never
    // a value still in use, whoever else pointed at it.
    for (Range r : SourceStructure()) room_.Add(r);
    // No keep list is passed, because the source structure is already room here.
    FreeThumbnail({});

    const std::array<bool, 4> written = WrittenDirectories();
    std::array<std::vector<Entry>, 4> entries;
    std::array<std::optional<std::uint32_t>, 4> at{};
    for (std::size_t i = 0; i < 4; ++i)
      if (written[i]) entries[i] = EntriesOf(ExifIfd(i), written);
    // Directories that still fit where they were stay there; the others come after.
    for (std::size_t i = 0; i < 4; ++i)
      if (const auto& source = b_.ifds_[i].source; written[i] && source)
        at[i] = PlaceAt(source->begin, DirectorySize(entries[i].size()));
    // Place takes the first even-aligned gap that fits, or else extends out_.
    for (std::size_t i = 0; i < 4; ++i)
      if (written[i] && !at[i]) at[i] = Place(DirectorySize(entries[i].size()));
    // Pointers once their directories have a place.
    for (std::size_t i = 0; i < 4; ++i)
      for (Entry& e : entries[i])
        for (std::size_t child = 1; child < 4; ++child)
          if (written[child] && e.tag == PointerTag(ExifIfd(child)) && ChildOf(ExifIfd(i), e.tag))
            Put32(e.value, *at[child]);
    // Only values over 4 bytes with no kept offset (those changed by Set) get room, and only now,
    // so every directory has claimed its old spot first. Unchanged values keep their at, which
    // FreeThumbnail took back out of the room.
    for (auto& list : entries)
      for (Entry& e : list)
        if (e.value.size() > 4 && !e.at) {
          e.at = Place(std::uint32_t(e.value.size()));
          std::copy(e.value.begin(), e.value.end(), out_.begin() + *e.at);
        }

    std::uint32_t thumbnailDirectory = 0;
    // IFD0's next field points to the new IFD1, or is 0 when there is no thumbnail.
    if (!thumbnail.empty()) thumbnailDirectory = WriteThumbnail(thumbnail);
    order_.Put32(&out_[4], *at[0]);
    for (std::size_t i = 0; i < 4; ++i)
      if (written[i]) WriteDirectory(*at[i], entries[i], i == 0 ? thumbnailDirectory : 0);
    return std::move(out_);
  }

  // notWritten must not be null; it collects each tag left at its source value or dropped.
  std::vector<std::uint8_t> WriteInPlace(std::vector<std::uint16_t>* notWritten) {
    // The directories and their values stay where they were, whatever a
    // damaged thumbnail claimed.
    FreeThumbnail(SourceStructure());
    // Only directories read from the source are rewritten. A directory filled by Set alone has no
    // place here and is skipped.
    for (std::size_t i = 0; i < 4; ++i) {
      const ExifBlock::Directory& dir = b_.ifds_[i];
      if (!dir.source) continue;
      std::vector<Entry> entries;
      for (const Entry& now : dir.entries) {
        if (now.sourceIndex < 0) {
          notWritten->push_back(now.tag);
          continue;
        }
        const Entry& before = dir.sourceEntries[std::size_t(now.sourceIndex)];
        Entry e = now;
        if (e.value.size() > 4 && !e.at) {
          // A value that grew beyond its old bytes keeps its old value, and its tag is reported.
          if (before.at && before.value.size() >= e.value.size()) {
            // Into the old value's bytes, the rest of them cleared.
            std::fill_n(out_.begin() + *before.at, before.value.size(), 0);
            std::copy(e.value.begin(), e.value.end(), out_.begin() + *before.at);
            e.at = before.at;
          } else {
            notWritten->push_back(now.tag);
            e = before;
          }
        }
        entries.push_back(std::move(e));
      }
      // Pointers lead to the children's old offsets, which stay where they were.
      for (std::size_t child = 1; child < 4; ++child)
        if (ChildOf(ExifIfd(i), PointerTag(ExifIfd(child))) && b_.ifds_[child].source)
          entries.push_back(Pointer(ExifIfd(child), b_.ifds_[child].source->begin));
      SortByTag(entries);
      // The old directory is cleared first, so no stale bytes are left past the new one's end.
      std::fill(out_.begin() + dir.source->begin, out_.begin() + dir.source->end, 0);
      // A directory whose next-directory field the source lacked gets one.
      const std::size_t end = std::size_t(dir.source->begin) + DirectorySize(entries.size());
      if (end > out_.size()) out_.resize(end, 0);
      // The next offset is 0: IFD1 is not written back, and FreeThumbnail has already cleared its
      // room.
      WriteDirectory(dir.source->begin, entries, 0);
    }
    return std::move(out_);
  }

 private:
  // A directory is written when it has entries, or a sub-directory that is.
  std::array<bool, 4> WrittenDirectories() const {
    std::array<bool, 4> written{};
    for (std::size_t i = 0; i < 4; ++i) written[i] = b_.ifds_[i].present && !b_.ifds_[i].entries.empty();
    // Interop is written only if the Exif directory exists, and a written Interop forces Exif to
    // be written to hold its pointer. IFD0 is always written, even when empty, because the header
    // has to point at a directory.
    written[std::size_t(ExifIfd::Interop)] = written[std::size_t(ExifIfd::Interop)] && b_.ifds_[1].present;
    written[std::size_t(ExifIfd::Photo)] =
        written[std::size_t(ExifIfd::Photo)] || written[std::size_t(ExifIfd::Interop)];
    written[0] = true;
    return written;
  }

  // Each written child gets a pointer with offset 0, which Write fills in once the children have a
  // place.
  std::vector<Entry> EntriesOf(ExifIfd ifd, const std::array<bool, 4>& written) const {
    std::vector<Entry> entries = b_.ifds_[std::size_t(ifd)].entries;
    for (std::size_t child = 1; child < 4; ++child)
      if (written[child] && ChildOf(ifd, PointerTag(ExifIfd(child)))) entries.push_back(Pointer(ExifIfd(child), 0));
    SortByTag(entries);
    return entries;
  }

  Entry Pointer(ExifIfd child, std::uint32_t offset) const {
    Entry e = NewEntry(PointerTag(child), kExifLong, 1, std::vector<std::uint8_t>(4));
    Put32(e.value, offset);
    return e;
  }

  static void SortByTag(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  }

  void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t v) const { order_.Put32(bytes.data(), v); }

  // The source's directories and the values they pointed to.
  std::vector<Range> SourceStructure() const {
    std::vector<Range> ranges;
    for (const auto& dir : b_.ifds_) {
      if (dir.source) ranges.push_back(*dir.source);
      for (const Entry& e : dir.sourceEntries)
        if (e.at) ranges.push_back(ValueRange(e));
    }
    return ranges;
  }

  // The old thumbnail's room and the padding after it (but never a value
  // still in use, nor what `keep` holds), cleared, and cut off when it ends
  // the block.
  void FreeThumbnail(const std::vector<Range>& keep) {
    for (Range r : b_.thumbnailParts_) room_.Add(r);
    // Zeros that end the block are padding.
    auto last = std::find_if(out_.rbegin(), out_.rend(), [](std::uint8_t v) { return v != 0; });
    // rend() - last is the length up to and including the last nonzero byte: in a 100-byte block
    // whose last nonzero byte is at 89, [90,100) becomes room. An all-zero block gives 0, so all
    // of it becomes room apart from the header.
    room_.Add({std::uint32_t(out_.rend() - last), std::uint32_t(out_.size())});
    // Values still in use are removed from the room, because a thumbnail part may have claimed
    // them.
    for (const auto& dir : b_.ifds_)
      for (const Entry& e : dir.entries)
        if (e.at) room_.Remove(ValueRange(e));
    for (Range r : keep) room_.Remove(r);
    room_.Remove({0, kHeaderSize});
    out_.resize(room_.TrimEnd(std::uint32_t(out_.size())));
    for (Range r : room_.ranges()) std::fill(out_.begin() + r.begin, out_.begin() + r.end, 0);
  }

  // This succeeds only when the whole span lies inside one free range.
  std::optional<std::uint32_t> PlaceAt(std::uint32_t at, std::uint32_t size) {
    if (!room_.Contains({at, at + size})) return std::nullopt;
    room_.Remove({at, at + size});
    return at;
  }

  std::uint32_t Place(std::uint32_t size) {
    if (const auto at = room_.Take(size)) return *at;
    // Appending starts at the next even offset: a 101-byte out_ places a 42-byte directory at 102
    // and grows to 144.
    const auto at = std::uint32_t(out_.size() + (out_.size() & 1));
    out_.resize(std::size_t(at) + size, 0);
    return at;
  }

  // Every value over 4 bytes must already have at set. Shorter values are copied inline, with the
  // rest of the 4 bytes zeroed.
  void WriteDirectory(std::uint32_t at, const std::vector<Entry>& entries, std::uint32_t next) {
    std::uint8_t* p = &out_[at];
    order_.Put16(p, std::uint16_t(entries.size()));
    p += 2;
    for (const Entry& e : entries) {
      order_.Put16(p, e.tag);
      order_.Put16(p + 2, e.type);
      order_.Put32(p + 4, e.count);
      std::fill_n(p + 8, 4, 0);
      if (e.value.size() > 4)
        order_.Put32(p + 8, *e.at);
      else
        std::copy(e.value.begin(), e.value.end(), p + 8);
      p += kEntrySize;
    }
    order_.Put32(p, next);
  }

  // IFD1 as EXIF describes a JPEG thumbnail; returns where it lies.
  std::uint32_t WriteThumbnail(std::span<const std::uint8_t> thumbnail) {
    auto shortValue = [&](std::uint16_t v) {
      std::vector<std::uint8_t> bytes(2);
      order_.Put16(bytes.data(), v);
      return bytes;
    };
    auto longValue = [&](std::uint32_t v) {
      std::vector<std::uint8_t> bytes(4);
      order_.Put32(bytes.data(), v);
      return bytes;
    };
    std::vector<std::uint8_t> dpi(8);
    order_.Put32(dpi.data(), 72);
    order_.Put32(dpi.data() + 4, 1);
    const auto size = std::uint32_t(thumbnail.size());
    // The thumbnail is placed first, then each 8-byte resolution value, then the directory, each
    // through Place.
    const std::uint32_t data = Place(size);
    std::copy(thumbnail.begin(), thumbnail.end(), out_.begin() + data);
    std::vector<Entry> entries = {
        NewEntry(kCompression, kExifShort, 1, shortValue(6)),  // JPEG
        NewEntry(exif_tag::kXResolution, kExifRational, 1, dpi),
        NewEntry(exif_tag::kYResolution, kExifRational, 1, dpi),
        NewEntry(exif_tag::kResolutionUnit, kExifShort, 1, shortValue(2)),  // inches
        NewEntry(kJpegInterchangeFormat, kExifLong, 1, longValue(data)),
        NewEntry(kJpegInterchangeFormatLength, kExifLong, 1, longValue(size)),
    };
    for (Entry& e : entries)
      if (e.value.size() > 4) {
        e.at = Place(std::uint32_t(e.value.size()));
        std::copy(e.value.begin(), e.value.end(), out_.begin() + *e.at);
      }
    const std::uint32_t at = Place(DirectorySize(entries.size()));
    WriteDirectory(at, entries, 0);
    return at;
  }

  const ExifBlock& b_;
  ByteOrder order_;
  std::vector<std::uint8_t> out_;
  Room room_;
};

// Each call uses a fresh writer over a copy of the source, so the block itself never changes and
// both writes can be repeated.
std::vector<std::uint8_t> ExifBlock::Write(std::span<const std::uint8_t> thumbnail) const {
  return ExifBlockWriter(*this).Write(thumbnail);
}

std::vector<std::uint8_t> ExifBlock::WriteInPlace(std::vector<std::uint16_t>* notWritten) const {
  return ExifBlockWriter(*this).WriteInPlace(notWritten);
}

}  // namespace plenvu

/*
 * Turns a list view's rows into a little-endian byte block and reads such a block back.
 * WriteItemsData leaves an 8-byte header, writes one record per row (image, state and overlay
 * index, sub-item count, data, caption, sub-item texts), then one 16-bit image for each sub-item
 * of every row, and finally fills the header with the total size and the row count. ReadItemsData
 * walks the same layout with a Reader capped at the declared size. It adds a row only after its
 * whole record has been read, and it reads the image tail only if the block holds all of it.
 */
#include "framework/report/list_view_stream.h"

#include <cstring>
#include <vector>

#include "framework/report/list_view.h"

namespace plenvu {
namespace {

// The length prefix is a single byte, so 255 is the longest text it can describe.
constexpr std::size_t kMaxText = 255;

void Put32(std::string& out, std::uint32_t v) {
  // Low byte first: 0x01020304 is written as the bytes 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& out, std::uint16_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8);
}

// At most 255 bytes, never splitting a UTF-8 sequence.
void PutText(std::string& out, std::string_view text) {
  // When the text is cut, n indexes the first byte left out. Moving n back while that byte is a
  // UTF-8 continuation byte (10xxxxxx) makes the cut fall at the start of a sequence. For example,
  // with a two-byte character at bytes 254 and 255, n goes from 255 to 254.
  std::size_t n = std::min(text.size(), kMaxText);
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  // n is at most 255 here, so it fits the one-byte prefix.
  out += char(n);
  out.append(text.substr(0, n));
}

// A cursor over a byte view that never reads past limit_. Each Get returns false and leaves pos_
// unchanged when too few bytes remain. Because pos_ never passes limit_, the checks written as
// limit_ - pos_ cannot wrap. The caller must keep limit_ within the view's size.
class Reader {
 public:
  Reader(std::string_view block, std::size_t limit) : block_(block), limit_(limit) {}
  bool Get32(std::uint32_t& v) {
    if (limit_ - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(static_cast<unsigned char>(block_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool GetInt(int& v) {
    std::uint32_t u;
    if (!Get32(u)) return false;
    // Read back as signed, so -1, written as FF FF FF FF, comes back as -1.
    v = std::int32_t(u);
    return true;
  }
  bool Get16(int& v) {
    if (limit_ - pos_ < 2) return false;
    // Sign-extended through int16_t: the bytes FF FF give -1.
    v = std::int16_t(std::uint16_t(static_cast<unsigned char>(block_[pos_]) |
                                   (static_cast<unsigned char>(block_[pos_ + 1]) << 8)));
    pos_ += 2;
    return true;
  }
  bool GetText(std::string& s) {
    if (limit_ - pos_ < 1) return false;
    const std::size_t n = static_cast<unsigned char>(block_[pos_]);
    if (limit_ - pos_ - 1 < n) return false;
    s.assign(block_.substr(pos_ + 1, n));
    pos_ += 1 + n;
    return true;
  }
  std::size_t Left() const { return limit_ - pos_; }

 private:
  std::string_view block_;
  std::size_t limit_;
  std::size_t pos_ = 0;
};

// A row's fields are collected here before any item is created, so a record cut off midway adds
// nothing to the view.
struct RowRecord {
  int image = -1, state = -1, overlay = -1;
  std::uint32_t data = 0;
  std::string caption;
  StringList subs;
};

}  // namespace

std::string WriteItemsData(const TQelListView& view) {
  const TQelListItems& items = view.Items();
  if (view.OwnerData() || items.Count() == 0) return {};
  std::string out(8, '\0');
  for (int i = 0; i < items.Count(); ++i) {
    const TQelListItem& it = *items[i];
    // A negative index is stored as its two's complement, so -1 is stored as FF FF FF FF.
    Put32(out, std::uint32_t(it.ImageIndex()));
    Put32(out, std::uint32_t(it.StateIndex));
    Put32(out, std::uint32_t(it.OverlayIndex));
    Put32(out, std::uint32_t(it.SubItems().size()));
    Put32(out, it.Data);
    PutText(out, it.Caption());
    for (const std::string& s : it.SubItems()) PutText(out, s);
  }
  // The images follow all records, in row order and then sub-item order, and each is cut to 16
  // bits.
  for (int i = 0; i < items.Count(); ++i)
    for (std::size_t k = 0; k < items[i]->SubItems().size(); ++k)
      Put16(out, std::uint16_t(std::int16_t(items[i]->SubItemImage(int(k)))));
  std::string head;
  // The size counts the header too. One row with caption "A" and no sub-items gives 8 + 22 = 30
  // bytes.
  Put32(head, std::uint32_t(out.size()));
  Put32(head, std::uint32_t(items.Count()));
  out.replace(0, 8, head);
  return out;
}

bool ReadItemsData(TQelListView& view, std::string_view block) {
  TQelListItems& items = view.Items();
  items.BeginUpdate();
  items.Clear();
  bool whole = false;
  std::vector<TQelListItem*> added;
  [&] {
    if (block.size() < 8) return;
    std::uint32_t size = 0, count = 0;
    Reader head(block, 8);
    head.Get32(size);
    head.Get32(count);
    // A size under 8 or beyond the block marks it as damaged. Bytes after the declared size are
    // ignored.
    if (size < 8 || size > block.size()) return;
    Reader in(block.substr(8), size - 8);
    // count is not checked against the block up front; the loop stops at the first read that
    // fails.
    for (std::uint32_t r = 0; r < count; ++r) {
      RowRecord row;
      std::uint32_t sub_count = 0;
      if (!in.GetInt(row.image) || !in.GetInt(row.state) || !in.GetInt(row.overlay) || !in.Get32(sub_count) ||
          !in.Get32(row.data) || !in.GetText(row.caption))
        return;
      if (sub_count > in.Left()) return;  // every text takes at least its length byte
      row.subs.resize(sub_count);
      for (std::string& s : row.subs)
        if (!in.GetText(s)) return;
      // The item is created only now, after the record has been read whole.
      TQelListItem* it = items.Add();
      it->SetCaption(row.caption);
      it->SetImageIndex(row.image);
      it->OverlayIndex = row.overlay;
      it->StateIndex = row.state;
      it->Data = row.data;
      for (const std::string& s : row.subs) it->AddSubItem(s);
      added.push_back(it);
    }
    std::size_t total = 0;
    for (TQelListItem* it : added) total += it->SubItems().size();
    // Images only when the block leaves room for all of them.
    if (in.Left() >= 2 * total)
      for (TQelListItem* it : added)
        for (std::size_t k = 0; k < it->SubItems().size(); ++k) {
          int image = -1;
          // This cannot fail, because the check above reserved 2 bytes for each sub-item.
          in.Get16(image);
          it->SetSubItemImage(int(k), image);
        }
    // Reached only when all count rows were read. A block without its image tail still counts as
    // whole.
    whole = true;
  }();
  items.EndUpdate();
  return whole;
}

// Returns the stored width when it is negative, and nothing otherwise.
std::optional<std::int32_t> WidthTypeOf(const TQelListColumn& column) {
  if (column.StoredWidth() < 0) return column.StoredWidth();
  return std::nullopt;
}

}  // namespace plenvu

/*
 * Implements the container lists. Each list registers its item class once per run, owns its items,
 * and streams them as a signature, a count and, per item, a flags byte followed by the parts that
 * byte announces. Base containers track linked components by raw pointer, and both sides clear the
 * link when either is destroyed. TVNDContainer owns one list of each of four kinds and forwards
 * their OnChange to its own Changed.
 */
#include "vendor_controls/startup/vnd_container.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace plenvu::vendor {

namespace {

constexpr std::array<std::string_view, 4> ItemClassNames{"TVNDImageListItem", "TVNDBitmapListItem",
                                                         "TVNDWaveListItem", "TVNDStringListItem"};
// Indexed by ListKind value; only the first four kinds fit, so Glyph and RichText are never
// registered.
std::array<bool, 4> itemClassRegistered{};
std::vector<std::string> registeredItemClasses;

void RegisterItemClass(ListKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  if (index >= itemClassRegistered.size() || itemClassRegistered[index]) return;
  itemClassRegistered[index] = true;
  registeredItemClasses.emplace_back(ItemClassNames[index]);
}

// Bits 0-3 of an item's flags byte; bits 4-6 hold a bitmap's pixel format.
enum ItemFlag : std::uint8_t { Compressed = 0x01, HasDescription = 0x02, HasIdent = 0x04, HasData = 0x08 };

// Pixel format bits of a bitmap item, one bit per format after the default.
constexpr std::array<std::pair<PixelFormat, std::uint8_t>, 3> PixelFormatBits{
    {{PixelFormat::spfMono, 0x10}, {PixelFormat::spf4bit, 0x20}, {PixelFormat::spf8bit, 0x40}}};

VendorError CannotOpen(const std::string& path) { return VendorError("Cannot open file " + path); }

}  // namespace

bool ItemClassRegistered(ListKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < itemClassRegistered.size() && itemClassRegistered[index];
}

const std::vector<std::string>& RegisteredItemClasses() { return registeredItemClasses; }

TVNDCustomComponent::~TVNDCustomComponent() {
  if (linkedContainer_) linkedContainer_->Unlink(*this);
}

// Clears each component's back-pointer so that a component outliving its container does not call
// Unlink on freed memory.
TVNDBaseContainer::~TVNDBaseContainer() {
  for (TVNDCustomComponent* component : linked_) component->linkedContainer_ = nullptr;
}

// Relinking to the same container is ignored, so a component appears at most once; linking to
// another container first moves it off the old one.
void TVNDBaseContainer::Link(TVNDCustomComponent& component) {
  if (component.linkedContainer_ == this) return;
  if (component.linkedContainer_) component.linkedContainer_->Unlink(component);
  component.linkedContainer_ = this;
  linked_.push_back(&component);
}

// Clears the back-pointer only when it points here, so unlinking a component of another container
// leaves that link intact.
void TVNDBaseContainer::Unlink(TVNDCustomComponent& component) {
  std::erase(linked_, &component);
  if (component.linkedContainer_ == this) component.linkedContainer_ = nullptr;
}

void TVNDListItem::WriteTo(ByteWriter& out) const {
  // An empty Description or data, or a zero Ident, is left out of the stream. Example: a
  // compressed item with Ident 5 and data but no Description writes 0x0D, then Int32 5, then the
  // data.
  const std::vector<std::uint8_t> data = SaveData();
  const std::uint8_t flags = (Compressed ? ItemFlag::Compressed : 0) | (Description.empty() ? 0 : HasDescription) |
                             (Ident ? HasIdent : 0) | (data.empty() ? 0 : HasData) | FormatBits();
  out.Byte(flags);
  if (flags & HasDescription) out.ShortText(Description);
  if (flags & HasIdent) out.Int32(Ident);
  if (flags & HasData) out.Data(data, Compressed);
}

void TVNDListItem::ReadFrom(ByteReader& in) {
  const std::uint8_t flags = in.Byte();
  // Parts are read in WriteTo's order, each only when its bit is set; absent parts reset to empty
  // or zero.
  Compressed = flags & ItemFlag::Compressed;
  Description = flags & HasDescription ? in.ShortText() : std::string();
  Ident = 0;
  if (flags & HasIdent) {
    const std::int32_t ident = in.Int32();
    // Ident is stored in 16 bits, so values outside 0..65535 are rejected rather than truncated.
    if (ident < 0 || ident > 0xFFFF) throw VendorError("Nieprawidłowy identyfikator elementu listy.");
    Ident = static_cast<std::uint16_t>(ident);
  }
  LoadData(flags & HasData ? in.Data(Compressed) : std::vector<std::uint8_t>());
  SetFormatBits(flags & 0x70);
}

std::uint8_t TVNDBitmapListItem::FormatBits() const {
  for (const auto& [format, bit] : PixelFormatBits)
    if (format == Format) return bit;
  return 0;
}

// When several bits are set, the first table entry wins: 0x30 reads as spfMono.
void TVNDBitmapListItem::SetFormatBits(std::uint8_t bits) {
  Format = PixelFormat::spfDefault;
  for (const auto& [format, bit] : PixelFormatBits)
    if (bits & bit) {
      Format = format;
      return;
    }
}

std::vector<std::uint8_t> TVNDStringListItem::SaveData() const {
  std::vector<std::uint8_t> data;
  // Every line, the last included, ends in CR LF; an empty list gives no bytes.
  for (const std::string& line : Items) {
    data.insert(data.end(), line.begin(), line.end());
    data.insert(data.end(), {'\r', '\n'});
  }
  return data;
}

void TVNDStringListItem::LoadData(std::vector<std::uint8_t> data) {
  Items.clear();
  std::string line;
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = static_cast<char>(data[i]);
    // CR, LF and CR LF each end a line, and blank lines become empty items. Example: "a\r\n\nb"
    // gives "a", "", "b".
    if (c == '\r' || c == '\n') {
      Items.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // A final unterminated line is kept, while a final terminator adds no empty item.
  if (!line.empty()) Items.push_back(std::move(line));
}

void TVNDWaveListItem::LoadData(std::vector<std::uint8_t> data) {
  // No data gives a cleared wave instead of a Load of zero bytes.
  if (data.empty())
    Wave.Clear();
  else
    Wave.Load(std::move(data));
}

TVNDCustomContainer::TVNDCustomContainer(ListKind kind) : kind_(kind) { RegisterItemClass(kind); }

TVNDCustomContainer::~TVNDCustomContainer() = default;

TVNDListItem& TVNDCustomContainer::Add() {
  // The item takes DefaultCompressed as it is at this call; later changes to the default leave it
  // alone.
  auto& item = *items_.emplace_back(NewItem());
  item.Compressed = DefaultCompressed;
  Changed();
  return item;
}

void TVNDCustomContainer::Clear() {
  items_.clear();
  Changed();
}

void TVNDCustomContainer::WriteItems(ByteWriter& out) const {
  out.Int32(static_cast<std::int32_t>(items_.size()));
  for (const auto& item : items_) item->WriteTo(out);
}

void TVNDCustomContainer::ReadItems(ByteReader& in) {
  const std::int32_t count = in.Int32();
  if (count < 0) throw VendorError("Ujemna liczba elementów listy.");
  // No reserve from the count: a damaged count must not allocate; the bytes run out first.
  std::vector<std::unique_ptr<TVNDListItem>> items;
  // Items are collected in a local vector and moved into items_ only after all are read; this is
  // how a throw from ReadFrom leaves the list unchanged.
  for (std::int32_t i = 0; i < count; ++i) {
    items.push_back(NewItem());
    items.back()->ReadFrom(in);
  }
  items_ = std::move(items);
  Changed();
}

void TVNDCustomContainer::SaveToFile(const std::string& path) const {
  ByteWriter out;
  const std::string_view signature = FormatOf(kind_).signature;
  out.ShortText(std::string(signature));
  WriteItems(out);
  // The file is opened and truncated only after the whole image has been built in memory.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.Bytes().data()), static_cast<std::streamsize>(out.Bytes().size()));
  file.close();
  // Checked after close, so a failed flush also counts.
  if (!file) throw VendorError("Nie można zapisać pliku " + path);
}

void TVNDCustomContainer::LoadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw CannotOpen(path);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  ByteReader in(bytes);
  try {
    // A wrong signature and any VendorError from parsing both surface as the same CannotOpen
    // error; other exception types pass through.
    if (in.ShortText() != FormatOf(kind_).signature) throw CannotOpen(path);
    ReadItems(in);
  } catch (const VendorError&) {
    throw CannotOpen(path);
  }
}

TVNDBitmapList::TVNDBitmapList() : TVNDCustomImageList(ListKind::Bitmap) {}
TVNDImageList::TVNDImageList() : TVNDCustomImageList(ListKind::Image) {}
TVNDStringList::TVNDStringList() : TVNDCustomContainer(ListKind::String) {}
TVNDWaveList::TVNDWaveList() : TVNDCustomContainer(ListKind::Wave) {}

std::unique_ptr<TVNDListItem> TVNDBitmapList::NewItem() const { return std::make_unique<TVNDBitmapListItem>(); }

TVNDContainer::TVNDContainer()
    : bitmaps_(std::make_unique<TVNDBitmapList>()),
      images_(std::make_unique<TVNDImageList>()),
      strings_(std::make_unique<TVNDStringList>()),
      waves_(std::make_unique<TVNDWaveList>()) {
  // The lambda captures this; the destructor clears every OnChange before the lists are freed.
  for (TVNDCustomContainer* list : Lists()) list->OnChange = [this] { Changed(); };
}

TVNDContainer::~TVNDContainer() {
  // Unbound first, so that freeing the lists does not call back into a half-destroyed container.
  for (TVNDCustomContainer* list : Lists()) list->OnChange = nullptr;
}

}  // namespace plenvu::vendor

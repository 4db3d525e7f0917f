#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vendor_controls/graphics/vnd_graphics.h"
#include "vendor_controls/vnd_component.h"
#include "vendor_controls/system/vnd_paths.h"
#include "vendor_controls/streams/vnd_stream.h"
#include "vendor_controls/streams/vnd_wave.h"

namespace plenvu::vendor {

enum class ListKind : int { Image = 0, Bitmap = 1, Wave = 2, String = 3, Glyph = 4, RichText = 5 };

struct ListFileFormat {
  std::string_view signature;  // written as a length byte 8 and these eight characters
  std::string_view extension;
};
inline constexpr std::array<ListFileFormat, 6> ListFileFormats{{{"VNDIML30", "iml"},
                                                                {"VNDBML30", "bmp"},
                                                                {"VNDWVL30", "wav"},
                                                                {"VNDSLL30", "txt"},
                                                                {"VNDGLL50", "*"},
                                                                {"VNDRTL50", "rtf"}}};
inline const ListFileFormat& FormatOf(ListKind kind) { return ListFileFormats[static_cast<int>(kind)]; }

// The class registry the lists enter their item classes into, each once per run.
bool ItemClassRegistered(ListKind kind);
const std::vector<std::string>& RegisteredItemClasses();

// Keeps the components linked to it and detaches them when it goes.
class TVNDBaseContainer : public TVNDCustomComponent {
 public:
  ~TVNDBaseContainer() override;
  void Link(TVNDCustomComponent& component);
  void Unlink(TVNDCustomComponent& component);
  std::size_t LinkCount() const { return linked_.size(); }

 private:
  std::vector<TVNDCustomComponent*> linked_;
};

enum class PixelFormat : std::uint8_t { spfDefault, spfMono, spf4bit, spf8bit };

// An item of a container list, streamed as a flags byte (bit 0 compressed, bit 1 Description, bit 2 Ident,
// bit 3 data, bits 4-6 a bitmap's pixel format) and then those parts in that order.
class TVNDListItem : public TVNDCustomComponent {
 public:
  std::string Description;
  std::uint16_t Ident = 0;
  bool Compressed = false;

  void WriteTo(ByteWriter& out) const;
  void ReadFrom(ByteReader& in);

 protected:
  virtual std::vector<std::uint8_t> SaveData() const = 0;
  virtual void LoadData(std::vector<std::uint8_t> data) = 0;
  virtual std::uint8_t FormatBits() const { return 0; }
  virtual void SetFormatBits(std::uint8_t) {}
};

// A bitmap kept as its complete BMP file image. Drawn transparent, it leaves the target as it was where it
// holds its transparent colour: the fixed one when given, else its bottom-left pixel.
class TVNDBitmapListItem : public TVNDListItem {
 public:
  std::vector<std::uint8_t> Bitmap;
  PixelFormat Format = PixelFormat::spfDefault;
  bool Transparent = false;
  std::optional<VndColour> TransparentColour;

 protected:
  std::vector<std::uint8_t> SaveData() const override { return Bitmap; }
  void LoadData(std::vector<std::uint8_t> data) override { Bitmap = std::move(data); }
  std::uint8_t FormatBits() const override;
  void SetFormatBits(std::uint8_t bits) override;
};

// A strip of images of Width by Height side by side, kept as the BMP file image of the whole strip. A masked
// strip is drawn transparent, its bottom-left pixel the colour that lets the target show through.
class TVNDImageListItem : public TVNDListItem {
 public:
  int AllocBy = 4;
  bool Masked = false;
  int Height = 16;
  int Width = 16;
  std::vector<std::uint8_t> Strip;

 protected:
  std::vector<std::uint8_t> SaveData() const override { return Strip; }
  void LoadData(std::vector<std::uint8_t> data) override { Strip = std::move(data); }
};

class TVNDStringListItem : public TVNDListItem {
 public:
  std::vector<std::string> Items;

 protected:
  std::vector<std::uint8_t> SaveData() const override;  // lines ended by CR LF
  void LoadData(std::vector<std::uint8_t> data) override;
};

class TVNDWaveListItem : public TVNDListItem {
 public:
  TVNDWave Wave;

 protected:
  std::vector<std::uint8_t> SaveData() const override { return Wave.Data(); }
  void LoadData(std::vector<std::uint8_t> data) override;
};

// A list of items of one class, with its list-file form: a 9-byte signature, a 32-bit count and the items.
class TVNDCustomContainer : public TVNDBaseContainer {
 public:
  ~TVNDCustomContainer() override;
  ListKind Kind() const { return kind_; }
  std::string About;
  FolderKind Folder = FolderKind::Program;
  int SourceMode = 0;
  std::string ListFileName;
  bool DefaultCompressed = false;

  std::size_t Count() const { return items_.size(); }
  TVNDListItem& Item(std::size_t index) { return *items_.at(index); }
  const TVNDListItem& Item(std::size_t index) const { return *items_.at(index); }
  TVNDListItem& Add();  // a new item with the list's default compression
  void Clear();

  void WriteItems(ByteWriter& out) const;
  void ReadItems(ByteReader& in);  // all or nothing: on an error the list is unchanged
  void SaveToFile(const std::string& path) const;
  // A file that cannot be read or carries another kind's signature throws "Cannot open file <path>".
  void LoadFromFile(const std::string& path);

 protected:
  explicit TVNDCustomContainer(ListKind kind);
  virtual std::unique_ptr<TVNDListItem> NewItem() const = 0;

 private:
  ListKind kind_;
  std::vector<std::unique_ptr<TVNDListItem>> items_;
};

// How an item's picture is drawn besides its placement; flags combine.
enum DrawState : unsigned {
  dsNormal = 0,
  dsDisabled = 1u << 0,  // in greys
  dsSelected = 1u << 1,  // half and half with the selection colour
};
inline constexpr VndColour SelectionColour = 0x000080;  // navy, the classic highlight

struct VndSize {
  int width = 0, height = 0;
  bool operator==(const VndSize&) const = default;
};

// The image lists by index. An index out of range reads as an empty picture that is not transparent, whose
// transparent colour is 0xFFFFFF, and whose pixels are InvalidPixel; drawing it draws nothing. A stored
// picture its bytes do not hold throws VendorError.
class TVNDCustomImageList : public TVNDCustomContainer {
 public:
  static constexpr VndColour NoTransparentColour = 0xFFFFFF;
  static constexpr std::uint32_t InvalidPixel = 0xFFFFFFFF;  // no colour: outside the picture

  PixelFormat DefaultPixelFormat = PixelFormat::spfDefault;

  // The picture of one item to draw on; what is drawn goes back into the item, as a change of the list,
  // when the canvas goes. An index out of range throws VendorError.
  class Canvas {
   public:
    Canvas(TVNDCustomImageList& list, std::size_t index);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    VndBitmap& Bitmap() { return bitmap_; }

   private:
    TVNDCustomImageList& list_;
    std::size_t index_;
    VndBitmap bitmap_;
  };
  Canvas CanvasOf(std::size_t index) { return Canvas(*this, index); }

  VndSize Size(std::size_t index) const;
  bool Empty(std::size_t index) const;
  bool Transparent(std::size_t index) const;
  VndColour TransparentColour(std::size_t index) const;
  std::uint32_t Pixel(std::size_t index, int x, int y) const;
  VndBitmap Copy(std::size_t index) const;
  // Draws the picture into `rect` of `target`: placed by DrawFlag `placement`, see-through where it is
  // transparent, and changed by DrawState `state`.
  void Draw(std::size_t index, VndBitmap& target, const VndRect& rect, unsigned placement,
            unsigned state = dsNormal) const;

 protected:
  using TVNDCustomContainer::TVNDCustomContainer;

  // The stored picture of an item, a BMP file image (none when empty), and how it is drawn.
  struct ItemPicture {
    const std::vector<std::uint8_t>* bytes = nullptr;
    bool transparent = false;
    std::optional<VndColour> fixedColour;
  };
  virtual ItemPicture PictureOf(const TVNDListItem& item) const = 0;
  virtual std::vector<std::uint8_t>& PictureBytes(TVNDListItem& item) const = 0;

 private:
  ItemPicture PictureAt(std::size_t index) const;  // bytes null for an index out of range
  VndBitmap Decoded(std::size_t index) const;
  // The colour that lets the target show through, of an item's stored picture and that picture decoded
  // (only read when the item names no fixed colour).
  static VndColour KeyColour(const ItemPicture& picture, const VndBitmap& bitmap);
};

class TVNDBitmapList : public TVNDCustomImageList {
 public:
  TVNDBitmapList();

 protected:
  std::unique_ptr<TVNDListItem> NewItem() const override;
  ItemPicture PictureOf(const TVNDListItem& item) const override;
  std::vector<std::uint8_t>& PictureBytes(TVNDListItem& item) const override;
};

class TVNDImageList : public TVNDCustomImageList {
 public:
  TVNDImageList();

 protected:
  std::unique_ptr<TVNDListItem> NewItem() const override { return std::make_unique<TVNDImageListItem>(); }
  ItemPicture PictureOf(const TVNDListItem& item) const override;
  std::vector<std::uint8_t>& PictureBytes(TVNDListItem& item) const override;
};

class TVNDStringList : public TVNDCustomContainer {
 public:
  TVNDStringList();

 protected:
  std::unique_ptr<TVNDListItem> NewItem() const override { return std::make_unique<TVNDStringListItem>(); }
};

class TVNDWaveList : public TVNDCustomContainer {
 public:
  TVNDWaveList();

 protected:
  std::unique_ptr<TVNDListItem> NewItem() const override { return std::make_unique<TVNDWaveListItem>(); }
};

// Owns one list of each of the four kinds, made in this order: bitmaps, images, strings, waves. A change in
// any of them is a change of the container.
class TVNDContainer : public TVNDBaseContainer {
 public:
  TVNDContainer();
  ~TVNDContainer() override;

  TVNDBitmapList& Bitmaps() { return *bitmaps_; }
  TVNDImageList& Images() { return *images_; }
  TVNDStringList& Strings() { return *strings_; }
  TVNDWaveList& Waves() { return *waves_; }
  // In creation order.
  std::array<TVNDCustomContainer*, 4> Lists() {
    return {bitmaps_.get(), images_.get(), strings_.get(), waves_.get()};
  }

 private:
  std::unique_ptr<TVNDBitmapList> bitmaps_;
  std::unique_ptr<TVNDImageList> images_;
  std::unique_ptr<TVNDStringList> strings_;
  std::unique_ptr<TVNDWaveList> waves_;
};

}  // namespace plenvu::vendor

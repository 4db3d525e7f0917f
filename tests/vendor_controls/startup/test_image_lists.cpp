#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "vendor_controls/graphics/vnd_bmp.h"
#include "vendor_controls/startup/vnd_container.h"

namespace plenvu::vendor {
namespace {

constexpr VndColour R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, Ground = 0x111111;

// Three by two, green at the bottom-left: the colour an automatically transparent picture lets through.
VndBitmap Picture() {
  VndBitmap p(3, 2);
  const VndColour pixels[2][3] = {{R, G, B}, {G, W, R}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) p.SetPixel(x, y, pixels[y][x]);
  return p;
}

// A list of either kind with a transparent picture at 0 and an empty item at 1.
template <class List, class ListItem>
std::unique_ptr<TVNDCustomImageList> MakeList(std::vector<std::uint8_t> ListItem::*picture,
                                              bool ListItem::*transparent) {
  auto list = std::make_unique<List>();
  auto& item = static_cast<ListItem&>(list->Add());
  item.*picture = EncodeBmp(Picture());
  item.*transparent = true;
  list->Add();
  return list;
}
struct Kind {
  const char* name;
  std::function<std::unique_ptr<TVNDCustomImageList>()> make;
};
const Kind kKinds[] = {
    {"bitmaps", [] { return MakeList<TVNDBitmapList>(&TVNDBitmapListItem::Bitmap, &TVNDBitmapListItem::Transparent); }},
    {"images", [] { return MakeList<TVNDImageList>(&TVNDImageListItem::Strip, &TVNDImageListItem::Masked); }},
};

TEST(ImageLists, QueriesByIndex) {
  for (const Kind& kind : kKinds) {
    const auto list = kind.make();
    const struct {
      std::size_t index;
      VndSize size;
      bool empty, transparent;
      VndColour transparentColour;
      std::uint32_t pixel20, pixel30;
    } cases[] = {
        {0, {3, 2}, false, true, G, B, TVNDCustomImageList::InvalidPixel},
        {1, {0, 0}, true, false, 0xFFFFFF, TVNDCustomImageList::InvalidPixel, TVNDCustomImageList::InvalidPixel},
        {2, {0, 0}, true, false, 0xFFFFFF, TVNDCustomImageList::InvalidPixel, TVNDCustomImageList::InvalidPixel},
        {99, {0, 0}, true, false, 0xFFFFFF, TVNDCustomImageList::InvalidPixel, TVNDCustomImageList::InvalidPixel},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " index " + std::to_string(c.index));
      EXPECT_EQ(list->Size(c.index), c.size);
      EXPECT_EQ(list->Empty(c.index), c.empty);
      EXPECT_EQ(list->Transparent(c.index), c.transparent);
      EXPECT_EQ(list->TransparentColour(c.index), c.transparentColour);
      EXPECT_EQ(list->Pixel(c.index, 2, 0), c.pixel20);
      EXPECT_EQ(list->Pixel(c.index, 3, 0), c.pixel30);
      EXPECT_EQ(list->Pixel(c.index, 0, -1), TVNDCustomImageList::InvalidPixel);
      EXPECT_EQ(list->Copy(c.index), c.index == 0 ? Picture() : VndBitmap());
    }
  }
  // A fixed transparent colour wins over the bottom-left pixel.
  TVNDBitmapList bitmaps;
  auto& item = static_cast<TVNDBitmapListItem&>(bitmaps.Add());
  item.Bitmap = EncodeBmp(Picture());
  item.TransparentColour = 0x12345678;
  EXPECT_FALSE(bitmaps.Transparent(0));
  EXPECT_EQ(bitmaps.TransparentColour(0), 0x345678u);
  // Bytes that hold no picture are reported, not read as an empty one.
  item.Bitmap = {'B', 'M', 1};
  EXPECT_THROW(bitmaps.Size(0), VendorError);
}

// The picture drawn at (1, 1) of a 4 by 3 ground, its transparent green letting the ground through.
TEST(ImageLists, DrawingWithStateFlags) {
  const struct {
    unsigned state;
    VndColour row1[3], row2[3];
  } cases[] = {
      {dsNormal, {R, Ground, B}, {Ground, W, R}},
      // Greys by 30/59/11 per cent, halves to even: red 76.5 is 76, blue 28.05 is 28.
      {dsDisabled, {0x4C4C4C, Ground, 0x1C1C1C}, {Ground, 0xFFFFFF, 0x4C4C4C}},
      // Half and half with navy: red's 127.5 is 128, blue's 191.5 is 192.
      {dsSelected, {0x800040, Ground, 0x0000C0}, {Ground, 0x8080C0, 0x800040}},
      {dsDisabled | dsSelected, {0x262666, Ground, 0x0E0E4E}, {Ground, 0x8080C0, 0x262666}},
  };
  for (const Kind& kind : kKinds) {
    const auto list = kind.make();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " state " + std::to_string(c.state));
      VndBitmap target(4, 3, Ground);
      list->Draw(0, target, {1, 1, 4, 3}, 0, c.state);
      for (int x = 0; x < 4; ++x) EXPECT_EQ(target.Pixel(x, 0), Ground);
      for (int y = 1; y < 3; ++y) {
        EXPECT_EQ(target.Pixel(0, y), Ground);
        for (int x = 1; x < 4; ++x) EXPECT_EQ(target.Pixel(x, y), (y == 1 ? c.row1 : c.row2)[x - 1]) << x << "," << y;
      }
      VndBitmap untouched(4, 3, Ground);
      list->Draw(1, untouched, {0, 0, 4, 3}, dfStretch, c.state);
      list->Draw(7, untouched, {0, 0, 4, 3}, dfStretch, c.state);
      EXPECT_EQ(untouched, VndBitmap(4, 3, Ground));
    }
    // Placement flags are the drawing's own: stretched over the whole ground.
    VndBitmap stretched(6, 4, Ground);
    list->Draw(0, stretched, {0, 0, 6, 4}, dfStretch);
    EXPECT_EQ(stretched.Pixel(5, 0), B);
    EXPECT_EQ(stretched.Pixel(0, 3), Ground);
  }
  // A shown pixel greyed into the transparent colour stays shown, one step off it.
  TVNDBitmapList bitmaps;
  auto& item = static_cast<TVNDBitmapListItem&>(bitmaps.Add());
  item.Bitmap = EncodeBmp(Picture());
  item.Transparent = true;
  item.TransparentColour = 0x4C4C4C;
  VndBitmap target(3, 2, Ground);
  bitmaps.Draw(0, target, {0, 0, 3, 2}, 0, dsDisabled);
  EXPECT_EQ(target.Pixel(0, 0), 0x4C4C4Du);
}

TEST(ImageLists, DrawingOnAnItemsCanvasStoresThePicture) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    const auto list = kind.make();
    int changes = 0;
    list->OnChange = [&] { ++changes; };
    {
      auto canvas = list->CanvasOf(1);
      EXPECT_TRUE(canvas.Bitmap().Empty());
      canvas.Bitmap() = VndBitmap(2, 2, 0xABCDEF);
      canvas.Bitmap().SetPixel(1, 1, R);
      EXPECT_TRUE(list->Empty(1));  // stored when the canvas goes
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list->Size(1), (VndSize{2, 2}));
    EXPECT_EQ(list->Pixel(1, 0, 0), 0xABCDEFu);
    EXPECT_EQ(list->Pixel(1, 1, 1), R);
    {
      auto canvas = list->CanvasOf(0);
      EXPECT_EQ(canvas.Bitmap(), Picture());
      canvas.Bitmap().SetPixel(0, 0, W);
    }
    EXPECT_EQ(list->Pixel(0, 0, 0), W);
    EXPECT_EQ(list->Pixel(0, 2, 0), B);
    EXPECT_THROW(list->CanvasOf(2), VendorError);
    EXPECT_EQ(changes, 2);
  }
}

}  // namespace
}  // namespace plenvu::vendor

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plenvu {

// Font style bits of the report writer.
enum TDrkFontStyle : std::uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Colours are 0xRRGGBB.
constexpr std::uint32_t kDrkWhite = 0xFFFFFF;
constexpr std::uint32_t kDrkSilver = 0xC0C0C0;

struct TDrkFont {
  std::string name = "Arial";
  int size = 8;  // points
  std::uint8_t style = 0;
  std::uint32_t color = 0;
  bool operator==(const TDrkFont&) const = default;
};

struct TDrkRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TDrkRect&) const = default;
};

// The surface the page writer draws on, in output pixels: a PDF file, the
// printer, or a recording stand-in in the tests.
class TDrkCanvas {
 public:
  virtual ~TDrkCanvas() = default;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;

  virtual void SetFont(const TDrkFont& font) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  virtual int TextHeight(std::string_view text) = 0;
  // From the top of a line of the current font to its baseline.
  virtual int TextAscent() = 0;
  // Draws `text` with its top left corner at (x, y) in the current font.
  virtual void Text(int x, int y, std::string_view text) = 0;
  virtual void FillRect(const TDrkRect& rect, std::uint32_t color) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, int penWidth) = 0;
  virtual void NewPage() = 0;
  // Writes or sends the document; throws std::runtime_error (Polish message) on failure.
  virtual void Finish() = 0;
};

}  // namespace plenvu

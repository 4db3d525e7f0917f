#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/report/drk_canvas.h"

namespace plenvu {

enum TDrkAlign : std::uint8_t { taLeft = 0, taRight = 1, taCenter = 2 };
enum class TDrkWidthMode { kMillimetres = 0, kPixels = 1, kPercent = 2 };

// One table cell of a row.
struct TDrkCell {
  std::string text;
  int width = 0;  // by the row's width mode; negative counts as 0
  TDrkAlign align = taLeft;
  std::uint8_t style = 0;
  std::uint32_t color = 0;
  int frameWidth = 0;  // pen width in pixels; 0 draws no frame
  std::uint32_t backColor = kDrkWhite;
};

// Millimetres to output pixels. The reports count 25 mm to the inch, and
// round half to even.
int MmToPixels(int dpi, double mm);
struct TPagePixels {
  int width = 0, height = 0;
};
// The PDF page (A4) in output pixels, counting 2.5 cm to the inch like the margins.
TPagePixels PdfPagePixels(int dpiX, int dpiY, bool landscape);

// Lays out text and tables on pages: a cursor in output pixels, margins in
// millimetres, automatic page breaks.
class TDrk {
 public:
  explicit TDrk(std::unique_ptr<TDrkCanvas> canvas);
  // Finishes the document when Finish was not called; a failure is logged, never thrown.
  ~TDrk();
  TDrk(const TDrk&) = delete;
  TDrk& operator=(const TDrk&) = delete;

  void SetLeftMargin(int mm);
  void SetRightMargin(int mm);
  void SetTopMargin(int mm);
  void SetBottomMargin(int mm);
  int PrintableWidth() const { return pageWidth_ - leftMargin_ - rightMargin_; }
  int PrintableHeight() const { return pageHeight_ - topMargin_ - bottomMargin_; }

  void SetX(long long px);
  void SetY(long long px);
  void NewLine();
  void NewPage();

  void SetFontName(const std::string& name);
  void SetFontSize(int size);
  void SetFontStyle(std::uint8_t style);
  void SetFontColor(std::uint32_t color);
  void SetBackColor(std::uint32_t color) { backColor_ = color; }
  const TDrkFont& Font() const { return font_; }

  void WriteAligned(std::string_view text, TDrkAlign align);
  void WriteText(std::string_view text);
  // widthMm 0: the printable width less the line start. A text that begins
  // with "{\rtf" is RTF: each run is drawn in its own font, size, style and
  // colour, each paragraph by its own alignment and indents.
  void WriteBlock(std::string_view text, int widthMm, TDrkAlign align, int frameWidth, bool moveDown);
  // totalMm 0 (percent mode): the printable width in millimetres.
  void WriteRow(const std::vector<TDrkCell>& cells, TDrkWidthMode mode, int totalMm, bool deferLong);
  // Saves or sends the document, once; throws on failure.
  void Finish();

  int X() const { return x_; }
  int Y() const { return y_; }
  int LineStartX() const { return lineStartX_; }
  int LeftLimit() const { return leftMargin_; }
  int RightLimit() const { return pageWidth_ - rightMargin_; }
  int TopLimit() const { return topMargin_; }
  int BottomLimit() const { return pageHeight_ - bottomMargin_; }
  int LowestY() const { return lowestY_; }
  int LineHeight() const { return lineHeight_; }
  int DpiX() const { return dpiX_; }
  int DpiY() const { return dpiY_; }
  int Pages() const { return pages_; }
  // Room between a cell's frame and its text.
  int CellInset() const;

 private:
  struct Band;  // one column of text lines drawn side by side with others
  void DrawBands(std::vector<Band>& bands, int lineCount);
  void BreakPageForLine(int height);
  void ApplyFont();

  std::unique_ptr<TDrkCanvas> canvas_;
  bool ended_ = false;
  int dpiX_, dpiY_;
  int pageWidth_, pageHeight_;
  int leftMargin_ = 0, rightMargin_ = 0, topMargin_ = 0, bottomMargin_ = 0;
  int lineStartX_ = 0, x_ = 0, y_ = 0, lowestY_ = 0;
  int lineHeight_ = 0;
  int pages_ = 1;
  TDrkFont font_;
  std::uint32_t backColor_ = kDrkWhite;
};

}  // namespace plenvu

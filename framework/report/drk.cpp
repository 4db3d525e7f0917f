/*
 * Lays out report text and tables on a TDrkCanvas, keeping a cursor (x_, y_), the x where lines
 * start and the lowest y drawn so far, all in output pixels. Margins arrive in millimetres and are
 * converted at 25 mm to the inch. WriteBlock and WriteRow wrap their text into Bands, which are
 * columns of lines side by side, and DrawBands draws them one line at a time, breaking the page
 * before a line that does not fit. Font setters push the font to the canvas at once; only a size
 * change re-measures the line height.
 */
#include "framework/report/drk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/settings/debug_log.h"
#include "framework/report/drk_rich.h"
#include "framework/report/drk_wrap.h"
#include "framework/report/rtf_text.h"

namespace plenvu {
namespace {

constexpr int kDefaultMarginMm = 15;
constexpr long long kMaxCoordinate = 1 << 24;  // far beyond any page; keeps sums in int

// Narrows a long long to int within plus or minus kMaxCoordinate; 20,000,000 becomes 16,777,216,
// so edges summed in WriteRow can run past the page without overflowing.
int ClampCoordinate(long long v) { return int(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)); }

}  // namespace

// Pixels per millimetre are dpi / 25; at 96 dpi, 15 mm gives 57.6, rounded to 58.
int MmToPixels(int dpi, double mm) { return int(std::nearbyint(dpi / 25.0 * mm)); }

// A4 is 21.0 by 29.7 cm, swapped for landscape, taken at 2.5 cm per inch; at 96 dpi portrait this
// gives 806 by 1140 pixels (806.4 and 1140.48 rounded).
TPagePixels PdfPagePixels(int dpiX, int dpiY, bool landscape) {
  const double across = landscape ? 29.7 : 21.0;
  const double down = landscape ? 21.0 : 29.7;
  return {int(std::nearbyint(dpiX * across / 2.5)), int(std::nearbyint(dpiY * down / 2.5))};
}

// One column of wrapped lines between edges x0 and x1, its text kept inset pixels from those
// edges; rich holds laid-out RTF lines in place of lines, and a fill of kDrkWhite fills nothing.
struct TDrk::Band {
  int x0 = 0, x1 = 0;
  int inset = 0;
  StringList lines;
  std::vector<TRichLine> rich;  // instead of `lines` for rich text
  TDrkAlign align = taLeft;
  TDrkFont font;
  int frameWidth = 0;
  std::uint32_t fill = kDrkWhite;  // white: nothing filled
  bool fillInside = false;         // keep one pixel clear of the frame
};

// The font goes to the canvas before the line height is measured, since TextHeight measures the
// current font. The margin setters then place the cursor: the left margin sets x and the line
// start, the top margin sets y, and the bottom margin can only pull y up; lowestY_ starts at that
// y.
TDrk::TDrk(std::unique_ptr<TDrkCanvas> canvas)
    : canvas_(std::move(canvas)),
      dpiX_(canvas_->DpiX()),
      dpiY_(canvas_->DpiY()),
      pageWidth_(canvas_->PageWidth()),
      pageHeight_(canvas_->PageHeight()) {
  ApplyFont();
  lineHeight_ = canvas_->TextHeight("X");
  SetLeftMargin(kDefaultMarginMm);
  SetRightMargin(kDefaultMarginMm);
  SetTopMargin(kDefaultMarginMm);
  SetBottomMargin(kDefaultMarginMm);
  lowestY_ = y_;
}

// Once Finish has run, nothing is done; otherwise a std::exception from Finish is stored in
// LastError() and written to the debug log instead of leaving the destructor.
TDrk::~TDrk() {
  if (ended_) return;
  try {
    Finish();
  } catch (const std::exception& e) {
    LastError() = e.what();
    DebugLogWrite(std::string("Wydruk raportu: ") + e.what());
  }
}

// Half a millimetre, at least one pixel: 2 pixels at 96 dpi (1.92 rounded).
int TDrk::CellInset() const { return std::max(1, MmToPixels(dpiX_, 0.5)); }

// Moves the cursor and the line start to the new margin as well.
void TDrk::SetLeftMargin(int mm) {
  leftMargin_ = MmToPixels(dpiX_, mm);
  lineStartX_ = x_ = leftMargin_;
}

void TDrk::SetRightMargin(int mm) { rightMargin_ = MmToPixels(dpiX_, mm); }

// Puts y back at the top of the printable area.
void TDrk::SetTopMargin(int mm) {
  topMargin_ = MmToPixels(dpiY_, mm);
  y_ = topMargin_;
}

// Only pulls y up when the new bottom limit lies above it; y is never moved down here.
void TDrk::SetBottomMargin(int mm) {
  bottomMargin_ = MmToPixels(dpiY_, mm);
  if (BottomLimit() < y_) y_ = BottomLimit();
}

// Clamps to the printable width and makes the result the new line start. The upper bound is kept
// at least LeftLimit because std::clamp needs low not above high when the margins exceed the page.
// Example: left limit 58 and printable width 690 keep x within 58 to 748.
void TDrk::SetX(long long px) {
  const long long hi = std::max<long long>(LeftLimit(), (long long)LeftLimit() + PrintableWidth());
  lineStartX_ = x_ = int(std::clamp<long long>(px, LeftLimit(), hi));
}

// A y above TopLimit is raised to it; a y past the bottom limit starts a new page at its top
// instead of being carried over. Either way x returns to the line start and lowestY_ follows y.
void TDrk::SetY(long long px) {
  px = std::max<long long>(px, TopLimit());
  if (px > (long long)TopLimit() + PrintableHeight())
    NewPage();
  else
    y_ = int(px);
  x_ = lineStartX_;
  lowestY_ = std::max(lowestY_, y_);
}

// The next line must start above the bottom limit, or the page breaks; NewPage leaves x alone, so
// x is reset here.
void TDrk::NewLine() {
  if ((long long)y_ + lineHeight_ >= BottomLimit()) {
    NewPage();
    x_ = lineStartX_;
  } else {
    SetY((long long)y_ + lineHeight_);
  }
}

// Pages count from 1; x stays where it was.
void TDrk::NewPage() {
  canvas_->NewPage();
  ++pages_;
  y_ = lowestY_ = TopLimit();
}

void TDrk::ApplyFont() { canvas_->SetFont(font_); }

void TDrk::SetFontName(const std::string& name) {
  font_.name = name;
  ApplyFont();
}

// Only the size changes the line height, measured as the height of "X".
void TDrk::SetFontSize(int size) {
  font_.size = size;
  ApplyFont();
  lineHeight_ = canvas_->TextHeight("X");
}

void TDrk::SetFontStyle(std::uint8_t style) {
  font_.style = style;
  ApplyFont();
}

void TDrk::SetFontColor(std::uint32_t color) {
  font_.color = color;
  ApplyFont();
}

// x_ is the anchor: left text starts there, right text ends there, centred text straddles it.
// Example: x_ 300, width 80, centred, drawn from 260 with the cursor ending at 340. No wrapping or
// page break; the background is filled only when it isn't white.
void TDrk::WriteAligned(std::string_view text, TDrkAlign align) {
  const int w = canvas_->TextWidth(text);
  const int x0 = align == taRight ? x_ - w : align == taCenter ? x_ - w / 2 : x_;
  if (backColor_ != kDrkWhite) canvas_->FillRect({x0, y_, x0 + w, y_ + lineHeight_}, backColor_);
  canvas_->Text(x0, y_, text);
  x_ = x0 + w;
}

// A plain or rich block over the width left of the line start, unframed, after which the cursor
// moves down.
void TDrk::WriteText(std::string_view text) { WriteBlock(text, 0, taLeft, 0, true); }

// A line that starts at the top of the page is drawn even when taller than the page, so it does
// not leave an empty page behind.
void TDrk::BreakPageForLine(int height) {
  if (y_ + height > BottomLimit() && y_ > TopLimit()) NewPage();
}

void TDrk::DrawBands(std::vector<Band>& bands, int lineCount) {
  // Plain lines are one line height; rich lines as tall as their tallest font.
  std::vector<int> heights(std::size_t(std::max(0, lineCount)), 0);
  // Each line is as tall as its tallest band needs: lineHeight_ for a plain band, the rich line's
  // own height for a rich band, nothing for a rich band with fewer lines; a line no band claims
  // falls back to lineHeight_.
  for (int li = 0; li < lineCount; ++li) {
    for (const Band& b : bands)
      heights[li] = std::max(heights[li], b.rich.empty() ? lineHeight_
                                          : li < int(b.rich.size()) ? b.rich[li].height
                                                                    : 0);
    if (heights[li] == 0) heights[li] = lineHeight_;
  }
  for (int li = 0; li < lineCount; ++li) {
    const int height = heights[li];
    const int pageBefore = pages_;
    BreakPageForLine(height);
    // Top edges are drawn on the first line and the first line after a page break, bottom edges on
    // the last line and on any line after which the next would not fit, so each page's part of a
    // framed block is closed. heights[li + 1] is read only when li is not the last line.
    const bool top = li == 0 || pages_ != pageBefore;
    const bool bottom = li == lineCount - 1 || (long long)y_ + height + heights[li + 1] > BottomLimit();
    const int y1 = y_ + height;
    // Fills come first so text and frames lie on top; fillInside keeps the fill one pixel inside
    // the left and right edges.
    for (const Band& b : bands)
      if (b.fill != kDrkWhite) {
        const int in = b.fillInside ? 1 : 0;
        canvas_->FillRect({b.x0 + in, y_, b.x1 - in, y1}, b.fill);
      }
    for (const Band& b : bands) {
      // Rich pieces carry their own x and y offsets from the band's inner left edge.
      if (li < int(b.rich.size()))
        for (const TRichPiece& piece : b.rich[li].pieces) {
          canvas_->SetFont(piece.font);
          canvas_->Text(b.x0 + b.inset + piece.x, y_ + piece.y, piece.text);
        }
      if (li >= int(b.lines.size())) continue;
      const std::string& line = b.lines[li];
      canvas_->SetFont(b.font);
      const int w = canvas_->TextWidth(line);
      // Centred text ignores the inset: with x0 100, x1 300 and width 80 it starts at 160.
      const int tx = b.align == taRight    ? b.x1 - b.inset - w
                     : b.align == taCenter ? b.x0 + (b.x1 - b.x0 - w) / 2
                                           : b.x0 + b.inset;
      canvas_->Text(tx, y_, line);
    }
    for (const Band& b : bands) {
      if (b.frameWidth <= 0) continue;
      canvas_->Line(b.x0, y_, b.x0, y1, b.frameWidth);
      canvas_->Line(b.x1, y_, b.x1, y1, b.frameWidth);
      if (top) canvas_->Line(b.x0, y_, b.x1, y_, b.frameWidth);
      if (bottom) canvas_->Line(b.x0, y1, b.x1, y1, b.frameWidth);
    }
    y_ = y1;
    lowestY_ = std::max(lowestY_, y_);
  }
  // Bands set their own fonts, so the writer's font is put back.
  ApplyFont();
}

// A width of 0 mm takes PrintableWidth less lineStartX_, never below 0. The band starts at the
// line start and is inset only when framed. Afterwards moveDown sends the cursor to the line start
// below the block; otherwise the block's right edge becomes the line start and y returns to where
// the block began, so the next block sits beside it, unless a page break happened.
void TDrk::WriteBlock(std::string_view text, int widthMm, TDrkAlign align, int frameWidth, bool moveDown) {
  const long long width =
      std::max(0LL, widthMm == 0 ? (long long)PrintableWidth() - lineStartX_ : (long long)MmToPixels(dpiX_, widthMm));
  Band band;
  band.x0 = lineStartX_;
  band.x1 = ClampCoordinate(lineStartX_ + width);
  band.inset = frameWidth > 0 ? CellInset() : 0;
  band.align = align;
  band.font = font_;
  band.frameWidth = frameWidth;
  band.fill = backColor_;
  ApplyFont();
  const int textWidth = band.x1 - band.x0 - 2 * band.inset;
  if (IsRichText(text))
    band.rich = LayoutRichText(ReadRtf(text, font_), textWidth, dpiX_, font_, *canvas_);
  else
    band.lines = WrapText(text, textWidth, [this](std::string_view s) { return canvas_->TextWidth(s); });
  const int lineCount = int(band.rich.empty() ? band.lines.size() : band.rich.size());
  const int startY = y_;
  const int startPage = pages_;
  std::vector<Band> bands{std::move(band)};
  DrawBands(bands, lineCount);
  if (moveDown) {
    SetY(y_);
  } else {
    SetX(bands[0].x1);
    if (pages_ == startPage) y_ = startY;
  }
}

void TDrk::WriteRow(const std::vector<TDrkCell>& cells, TDrkWidthMode mode, int totalMm, bool deferLong) {
  if (cells.empty()) return;
  // The printable width in whole millimetres at 25 mm per inch: 690 pixels at 96 dpi give 179
  // (17250 / 96, truncated).
  const long long total = totalMm != 0 ? totalMm : (long long)PrintableWidth() * 25 / dpiX_;
  // Percent widths are taken of total, rounded to millimetres, then to pixels: 25% of 179 is
  // 44.75, so 45 mm, 173 pixels at 96 dpi.
  auto pixels = [&](int w) -> long long {
    w = std::max(0, w);
    switch (mode) {
      case TDrkWidthMode::kPixels: return w;
      case TDrkWidthMode::kMillimetres: return MmToPixels(dpiX_, w);
      case TDrkWidthMode::kPercent: return MmToPixels(dpiX_, std::nearbyint(double(w) * double(total) / 100.0));
    }
    return 0;
  };
  const int inset = CellInset();
  auto measure = [this](std::string_view s) { return canvas_->TextWidth(s); };
  // The first cell's text labels deferred cells, both in the row and below it.
  const std::string& first = cells[0].text;
  // A cell's band between two edges, its font set on the canvas for wrapping.
  auto cellBand = [&](const TDrkCell& cell, int x0, int x1) {
    Band b;
    b.x0 = x0;
    b.x1 = x1;
    b.inset = inset;
    b.align = cell.align;
    b.font = {font_.name, font_.size, cell.style, cell.color};
    b.frameWidth = cell.frameWidth;
    b.fill = cell.backColor;
    b.fillInside = true;
    canvas_->SetFont(b.font);
    return b;
  };

  std::vector<Band> bands;
  std::vector<std::size_t> deferred;
  int rowLines = 1;
  // Edges add up in long long and each is clamped, so cell widths summing beyond the page stay
  // within int.
  long long edge = lineStartX_;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const TDrkCell& cell = cells[i];
    const int x0 = ClampCoordinate(edge);
    edge += pixels(cell.width);
    Band b = cellBand(cell, x0, ClampCoordinate(edge));
    b.lines = WrapText(cell.text, b.x1 - b.x0 - 2 * inset, measure);
    // A long cell would make the whole row tall: it goes below the row instead.
    if (deferLong && cells.size() >= 2 && b.lines.size() >= 4) {
      // Deferral applies only to rows of at least two cells and to cells wrapping to four or more
      // lines. Such a cell shows a silver placeholder, "(A.1)" when the first cell reads "A", and
      // adds nothing to the row height, which is at least one line.
      deferred.push_back(i);
      b.lines = {"(" + first + "." + std::to_string(deferred.size()) + ")"};
      b.fill = kDrkSilver;
    } else {
      rowLines = std::max(rowLines, int(b.lines.size()));
    }
    bands.push_back(std::move(b));
  }
  // After the row x sits at its right edge; it returns to the line start once deferred cells are
  // drawn.
  x_ = ClampCoordinate(edge);
  DrawBands(bands, rowLines);

  for (std::size_t n = 0; n < deferred.size(); ++n) {
    const TDrkCell& cell = cells[deferred[n]];
    // Each deferred cell spans the whole row width with its own background, headed "(A 1)" for the
    // first, then its wrapped text, in one band that may cross pages.
    Band b = cellBand(cell, lineStartX_, ClampCoordinate(edge));
    b.lines = {"(" + first + " " + std::to_string(n + 1) + ")"};
    for (std::string& line : WrapText(cell.text, b.x1 - b.x0 - 2 * inset, measure)) b.lines.push_back(std::move(line));
    std::vector<Band> one{std::move(b)};
    DrawBands(one, int(one[0].lines.size()));
  }
  x_ = lineStartX_;
}

// ended_ is set before the canvas finishes, so a Finish that throws is not tried again by the
// destructor.
void TDrk::Finish() {
  if (ended_) return;
  ended_ = true;
  canvas_->Finish();
}

}  // namespace plenvu

/*
 * A test canvas that gives text fixed, predictable metrics, so positions computed by layout code
 * can be checked exactly, and appends every drawing call to a log owned by the caller. Texts
 * filters such a log down to the text operations.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/report/drk.h"

namespace plenvu::testing_support {

// A canvas that measures every character as 5 pixels wide and a line as twice
// the font size (its baseline at one and a half), and records what is drawn.
class RecordingCanvas : public TDrkCanvas {
 public:
  enum Kind { kText, kFill, kLine, kNewPage, kFinish };
  // The fields used depend on the kind. Text uses x1 and y1 for its start, x2 for its end and
  // font. Fill uses the rectangle and color. Line uses its end points and pen.
  struct Op {
    Kind kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;
    TDrkFont font;
    std::uint32_t color = 0;
    int pen = 0;
  };

  // An operation with nothing but its kind.
  static Op Only(Kind kind) {
    Op op{};
    op.kind = kind;
    return op;
  }

  RecordingCanvas(int dpi, int width, int height, std::vector<Op>* log) : dpi_(dpi), w_(width), h_(height), log_(log) {}

  int DpiX() const override { return dpi_; }
  int DpiY() const override { return dpi_; }
  int PageWidth() const override { return w_; }
  int PageHeight() const override { return h_; }
  void SetFont(const TDrkFont& f) override { font_ = f; }
  int TextWidth(std::string_view text) override {
    int n = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). So "ą", two bytes,
    // counts once: 5 pixels. "Żółw" gives 20.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return 5 * n;
  }
  // With font size 10, a line is 20 high and its ascent is 15.
  int TextHeight(std::string_view) override { return 2 * font_.size; }
  int TextAscent() override { return 3 * font_.size / 2; }
  void Text(int x, int y, std::string_view text) override {
    // x2 records where the text ends. The font stored is whichever SetFont set last.
    log_->push_back({kText, x, y, x + TextWidth(text), y, std::string(text), font_});
  }
  void FillRect(const TDrkRect& r, std::uint32_t color) override {
    log_->push_back({kFill, r.left, r.top, r.right, r.bottom, {}, font_, color});
  }
  void Line(int x1, int y1, int x2, int y2, int pen) override {
    log_->push_back({kLine, x1, y1, x2, y2, {}, font_, 0, pen});
  }
  void NewPage() override { log_->push_back(Only(kNewPage)); }
  void Finish() override {
    // Lets a test make saving fail; it throws before logging, so no kFinish is recorded.
    if (failFinish) throw std::runtime_error("Nie mogę zapisać");
    log_->push_back(Only(kFinish));
  }
  bool failFinish = false;

 private:
  int dpi_, w_, h_;
  // Not owned: the log must outlive the canvas.
  std::vector<Op>* log_;
  TDrkFont font_;
};

inline std::vector<RecordingCanvas::Op> Texts(const std::vector<RecordingCanvas::Op>& log) {
  std::vector<RecordingCanvas::Op> out;
  for (const auto& op : log)
    if (op.kind == RecordingCanvas::kText) out.push_back(op);
  return out;
}

}  // namespace plenvu::testing_support

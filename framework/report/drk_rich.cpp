/*
 * Lays out RTF paragraphs as TRichLines for a given width. ParagraphLayout splits each run into
 * words, blank groups and line breaks, measures each in its run's font, and places a word with its
 * preceding blanks when it fits, else on a new line. Neighbouring fragments in the same font merge
 * into one piece; each finished line is aligned and its pieces share one baseline. LayoutRichText
 * runs one layout per paragraph, appending to one list.
 */
#include "framework/report/drk_rich.h"

#include <algorithm>
#include <cmath>

#include "framework/report/drk_wrap.h"

namespace plenvu {
namespace {

struct Fragment {
  std::string text;
  TDrkFont font;
  int width = 0;
};

int Sum(const std::vector<Fragment>& fragments) {
  int w = 0;
  for (const Fragment& f : fragments) w += f.width;
  return w;
}

// Lays out the lines of one paragraph.
class ParagraphLayout {
 public:
  // Indents arrive in twips, 1440 per inch: 720 twips at 96 dpi are 48 pixels. Both are clamped
  // into the width, and the first-line indent adds to the left indent.
  ParagraphLayout(const TRtfParagraph& p, int width, int dpi, const TDrkFont& emptyLineFont, TDrkCanvas& canvas,
                  std::vector<TRichLine>& out)
      : p_(p), width_(width), canvas_(canvas), out_(out), emptyFont_(emptyLineFont) {
    auto pixels = [dpi](int twips) { return int(std::nearbyint(double(twips) * dpi / 1440.0)); };
    left_ = std::clamp(pixels(p.leftIndentTwips), 0, std::max(0, width - 1));
    lineStart_ = std::clamp(left_ + pixels(p.firstIndentTwips), 0, std::max(0, width - 1));
  }

  void Run(const TRtfRun& run) {
    emptyFont_ = run.font;  // an empty line is as tall as the text around it
    std::size_t i = 0;
    while (i < run.text.size()) {
      const char c = run.text[i];
      std::size_t j = i + 1;
      if (c == '\n') {
        EndWord();
        EndLine();
      } else if (c == ' ') {
        while (j < run.text.size() && run.text[j] == ' ') ++j;
        // A group of blanks is one fragment; it is placed only when the next word goes on the same
        // line.
        EndWord();
        spaces_.push_back(Measure(run.text.substr(i, j - i), run.font));
      } else {
        while (j < run.text.size() && run.text[j] != ' ' && run.text[j] != '\n') ++j;
        // A word is not ended at the end of a run, so a word whose letters change font stays one
        // unit.
        word_.push_back(Measure(run.text.substr(i, j - i), run.font));
      }
      i = j;
    }
  }

  void Finish() {
    EndWord();
    EndLine();
  }

 private:
  Fragment Measure(std::string text, const TDrkFont& font) {
    canvas_.SetFont(font);
    const int w = canvas_.TextWidth(text);
    return {std::move(text), font, w};
  }
  // At least 1, so width checks never compare against zero or less.
  int Room() const { return std::max(1, width_ - lineStart_); }

  void Place(const Fragment& f) {
    // Merging same-font fragments keeps the piece count low; the merged piece keeps its first x.
    if (!pieces_.empty() && pieces_.back().font == f.font) {
      pieces_.back().text += f.text;
    } else {
      pieces_.push_back({x_, 0, f.text, f.font});
    }
    x_ += f.width;
  }

  // A word goes on the line with the blanks before it when it fits; otherwise
  // it starts the next line and the blanks are dropped.
  void EndWord() {
    if (word_.empty()) return;
    const int w = Sum(word_);
    // A word never breaks the line when it is the first thing on it.
    if (!pieces_.empty() && x_ + Sum(spaces_) + w > Room()) {
      EndLine();
    } else {
      for (const Fragment& s : spaces_) Place(s);
    }
    spaces_.clear();
    // Only a word wider than the room, starting a line, is split; any other word is placed whole.
    if (w <= Room() || !pieces_.empty()) {
      for (const Fragment& f : word_) Place(f);
    } else {
      for (const Fragment& f : word_)  // too wide for any line: broken between characters
        for (std::size_t i = 0; i < f.text.size();) {
          const std::size_t end = NextCharEnd(f.text, i);
          const Fragment one = Measure(f.text.substr(i, end - i), f.font);
          // A character moves to a new line when it would overrun and the line already holds
          // something.
          if (!pieces_.empty() && x_ + one.width > Room()) EndLine();
          Place(one);
          i = end;
        }
    }
    word_.clear();
  }

  void EndLine() {
    spaces_.clear();  // blanks at the end of a line take no room
    TRichLine line;
    line.width = x_;
    int ascent = 0;
    auto measure = [&](const TDrkFont& font) {
      canvas_.SetFont(font);
      line.height = std::max(line.height, canvas_.TextHeight("X"));
      ascent = std::max(ascent, canvas_.TextAscent());
    };
    for (const TRichPiece& piece : pieces_) measure(piece.font);
    if (pieces_.empty()) measure(emptyFont_);
    const int offset = p_.align == taRight    ? std::max(lineStart_, width_ - x_)
                       : p_.align == taCenter ? lineStart_ + std::max(0, Room() - x_) / 2
                                              : lineStart_;
    for (TRichPiece& piece : pieces_) {
      canvas_.SetFont(piece.font);
      piece.x += offset;
      // A piece whose font has a smaller ascent is pushed down: ascents 12 and 9 give it y 3.
      piece.y = ascent - canvas_.TextAscent();  // one baseline for the whole line
    }
    line.pieces = std::move(pieces_);
    out_.push_back(std::move(line));
    pieces_.clear();
    x_ = 0;
    // Lines after the first start at the left indent alone.
    lineStart_ = left_;
  }

  const TRtfParagraph& p_;
  const int width_;
  TDrkCanvas& canvas_;
  std::vector<TRichLine>& out_;
  int left_ = 0, lineStart_ = 0, x_ = 0;
  std::vector<TRichPiece> pieces_;
  std::vector<Fragment> spaces_, word_;
  TDrkFont emptyFont_;
};

}  // namespace

std::vector<TRichLine> LayoutRichText(const std::vector<TRtfParagraph>& paragraphs, int width, int dpi,
                                      const TDrkFont& emptyLineFont, TDrkCanvas& canvas) {
  std::vector<TRichLine> lines;
  std::size_t count = paragraphs.size();
  // A trailing paragraph without runs is dropped unless it is the only one, so it adds no empty
  // last line.
  if (count > 1 && paragraphs.back().runs.empty()) --count;
  for (std::size_t i = 0; i < count; ++i) {
    ParagraphLayout layout(paragraphs[i], width, dpi, emptyLineFont, canvas, lines);
    for (const TRtfRun& run : paragraphs[i].runs) layout.Run(run);
    layout.Finish();
  }
  return lines;
}

}  // namespace plenvu

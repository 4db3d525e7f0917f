#pragma once

#include <string>
#include <vector>

#include "framework/report/drk_canvas.h"
#include "framework/report/rtf_text.h"

namespace plenvu {

// One line of rich text laid out for drawing: pieces in their own fonts, x
// counted from the line's left edge (alignment and indents included), y from
// the line's top.
struct TRichPiece {
  int x = 0, y = 0;
  std::string text;
  TDrkFont font;
};
struct TRichLine {
  std::vector<TRichPiece> pieces;
  int width = 0;   // of the text alone
  int height = 0;  // of its tallest font
};

// Word-wraps formatted paragraphs to `width` pixels, measuring each piece in
// its own font on `canvas` (whose font it changes). Lines break at blanks and
// at the paragraphs' line breaks; a word wider than a line is broken between
// characters. A last paragraph with no text (a document ending in \par) adds
// no line. `dpi` turns the paragraphs' indents from twips into pixels.
std::vector<TRichLine> LayoutRichText(const std::vector<TRtfParagraph>& paragraphs, int width, int dpi,
                                      const TDrkFont& emptyLineFont, TDrkCanvas& canvas);

}  // namespace plenvu

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/report/drk.h"

class QTextEdit;

namespace plenvu {

// A stretch of text in one font. Line breaks inside a paragraph (\line) are
// "\n", tabs "\t".
struct TRtfRun {
  std::string text;
  TDrkFont font;
  bool operator==(const TRtfRun&) const = default;
};

struct TRtfParagraph {
  std::vector<TRtfRun> runs;
  TDrkAlign align = taLeft;  // justified paragraphs are drawn left-aligned
  int firstIndentTwips = 0;  // of the first line, from the left indent (may be negative)
  int leftIndentTwips = 0;
};

// True for a text that begins with "{\rtf", in any letter case.
bool IsRichText(std::string_view text);

// The paragraphs of an RTF document with their formatted runs: font (from the
// font table), size, bold, italic, underline, strike-out and colour (from the
// colour table), paragraph alignment and indents. `base` is the font of text
// that names none of these (and what \plain returns to). Destination groups
// are skipped, \'xx is read as code page 1250, \uN as the character N, and
// other text as UTF-8 where its bytes form valid sequences, else byte by byte
// as code page 1250.
// Malformed input never fails; what can be read is kept.
std::vector<TRtfParagraph> ReadRtf(std::string_view rtf, const TDrkFont& base = {});
// The document's text: its paragraphs joined by "\n".
std::string RtfToText(std::string_view rtf);
// Loads a text into a rich-text editor: an RTF document as formatted text,
// anything else as plain text.
void LoadRichText(const std::string& text, QTextEdit& editor);

}  // namespace plenvu

/*
 * Draws a line of tagged text by collecting plain characters into a run and flushing it whenever a
 * tag changes the font. Each flush sets the current font, draws the run at x and moves x by its
 * width. The canvas gets the caller's font back at the end.
 */
#include "framework/report/drk_markup.h"

#include <string>

#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// Each tag sets or clears one style bit and keeps the others.
struct StyleTag {
  std::string_view tag;
  std::uint8_t bit;
  bool on;
};
constexpr StyleTag kStyleTags[] = {{"<b>", fsBold, true},       {"</b>", fsBold, false},
                                   {"<i>", fsItalic, true},     {"</i>", fsItalic, false},
                                   {"<u>", fsUnderline, true},  {"</u>", fsUnderline, false}};
struct NamedColour {
  std::string_view name;
  std::uint32_t rgb;
};
constexpr NamedColour kColours[] = {
    {"red", 0xFF0000}, {"yellow", 0xFFFF00}, {"green", 0x008000}, {"black", 0x000000}, {"blue", 0x0000FF}};
constexpr std::string_view kColourOpen = "<color=\"";
constexpr std::string_view kColourClose = "</color>";

// Checks the length first, so substr never reaches past the end; at must not exceed the text's
// size.
bool StartsWithNoCase(std::string_view text, std::size_t at, std::string_view tag) {
  return text.size() - at >= tag.size() && SameText(text.substr(at, tag.size()), tag);
}

// Colour numbers in older texts are blue-green-red.
bool ColourValue(std::string_view value, std::uint32_t& rgb) {
  // Names are tried first, in any letter case; a number has its low and high bytes swapped, so 255
  // becomes 0xFF0000. A value that is not a number leaves rgb alone and returns false.
  for (const NamedColour& c : kColours)
    if (SameText(value, c.name)) {
      rgb = c.rgb;
      return true;
    }
  long long v;
  if (!ParseInt(value, v)) return false;
  const auto bgr = static_cast<std::uint32_t>(v);
  rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
  return true;
}

}  // namespace

int DrawMarkupText(TDrkCanvas& canvas, const TDrkFont& font, int x, int y, std::string_view text) {
  TDrkFont current = font;
  std::string run;
  auto flush = [&] {
    if (run.empty()) return;
    canvas.SetFont(current);
    canvas.Text(x, y, run);
    x += canvas.TextWidth(run);
    run.clear();
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      run += text[i++];
      continue;
    }
    bool matched = false;
    for (const StyleTag& t : kStyleTags)
      if (StartsWithNoCase(text, i, t.tag)) {
        flush();
        current.style = t.on ? (current.style | t.bit) : (current.style & ~t.bit);
        i += t.tag.size();
        matched = true;
        break;
      }
    if (matched) continue;
    if (StartsWithNoCase(text, i, kColourClose)) {
      flush();
      // Closing resets to the caller's colour, not to the one before the last tag.
      current.color = font.color;
      i += kColourClose.size();
    } else if (StartsWithNoCase(text, i, kColourOpen)) {
      flush();
      const std::size_t start = i + kColourOpen.size();
      const std::size_t end = text.find("\">", start);
      if (end == std::string_view::npos) break;  // an unclosed colour tag ends the line
      std::uint32_t rgb = 0;
      // An unknown colour still consumes the tag and keeps the current colour.
      if (ColourValue(text.substr(start, end - start), rgb)) current.color = rgb;
      i = end + 2;
    } else {
      run += text[i++];
    }
  }
  flush();
  canvas.SetFont(font);
  return x;
}

}  // namespace plenvu

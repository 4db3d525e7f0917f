/*
 * Breaks text into lines that fit a pixel width. WrapText splits the text at CR LF, CR or LF and
 * passes each paragraph to WrapParagraph. WrapParagraph fills lines word by word, using the
 * caller's measure function, and cuts over-wide words at UTF-8 character boundaries found by
 * NextCharEnd. The lines of every paragraph are appended, in order, to one list.
 */
#include "framework/report/drk_wrap.h"

namespace plenvu {
std::size_t NextCharEnd(std::string_view s, std::size_t i) {
  // Steps past the byte at `i`, then past any UTF-8 continuation bytes (top two bits 10), so the
  // result is never inside a character. At the end of `s` it returns `s.size()`.
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

namespace {

// Appends the lines of one paragraph (no line breaks inside).
void WrapParagraph(std::string_view text, int width, const std::function<int(std::string_view)>& measure,
                   StringList& out) {
  // A paragraph that is empty or fits whole becomes one line, so an empty line in the text still
  // yields an empty output line.
  if (text.empty() || measure(text) <= width) {
    out.emplace_back(text);
    return;
  }
  const std::size_t before = out.size();
  std::string line;
  auto flush = [&] {
    out.push_back(line);
    line.clear();
  };
  std::size_t pos = 0;
  // The `<=` lets a trailing blank yield one last empty word. `pos = end + 1` past the end stops
  // the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(pos, end - pos);
    const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (measure(candidate) <= width) {
      line = candidate;
    } else {
      if (!line.empty()) flush();
      // The word alone is too wide: cut it between characters.
      while (!word.empty() && measure(word) > width) {
        // The cut starts one character in and grows while the prefix fits, so each piece holds at
        // least one character even at width zero.
        std::size_t cut = NextCharEnd(word, 0);
        for (std::size_t next = NextCharEnd(word, cut); next <= word.size() && measure(word.substr(0, next)) <= width;
             next = NextCharEnd(word, next))
          cut = next;
        out.emplace_back(word.substr(0, cut));
        word.remove_prefix(cut);
      }
      line = std::string(word);
    }
    pos = end + 1;
  }
  // The last partial line is kept, and so is an empty one when nothing else was emitted, so every
  // paragraph adds at least one line.
  if (!line.empty() || out.size() == before) flush();
}

}  // namespace

StringList WrapText(std::string_view text, int width, const std::function<int(std::string_view)>& measure) {
  StringList out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // Only CR, LF and the end of the text close a paragraph; every other character is skipped
    // here.
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    WrapParagraph(text.substr(start, i - start), width, measure, out);
    // CR LF counts as one break, so it does not produce an extra empty paragraph.
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return out;
}

}  // namespace plenvu

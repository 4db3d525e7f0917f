/*
 * Parses RTF into paragraphs of formatted text runs, and loads the result into a QTextEdit.
 * RtfReader walks the input byte by byte, keeping one GroupState for each open brace on a stack,
 * so formatting set inside a group ends when the group closes. The font and colour tables are
 * collected as they are read, and each text character is added to the current paragraph's last
 * run, or to a new run when the font changes. RtfToText joins only the plain text of the runs, and
 * LoadRichText maps each paragraph to a text block and each run to a character format.
 */
#include "framework/report/rtf_text.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

#include "framework/text/cp1250.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// Groups that hold no document text.
constexpr std::array<std::string_view, 24> kDestinations = {
    "info",      "pict",     "object",   "header",    "headerl",  "headerr",           "headerf",
    "footer",    "footerl",  "footerr",  "footerf",   "footnote", "listtable",         "listoverridetable",
    "rsidtbl",   "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
    "stylesheet", "filetbl", "revtbl"};

// A control word that puts a single character into the text.
struct Special {
  std::string_view word;
  char32_t text;
};
constexpr std::array<Special, 9> kSpecials = {{{"line", U'\n'},
                                               {"tab", U'\t'},
                                               {"emdash", U'\u2014'},
                                               {"endash", U'\u2013'},
                                               {"bullet", U'\u2022'},
                                               {"lquote", U'\u2018'},
                                               {"rquote", U'\u2019'},
                                               {"ldblquote", U'\u201C'},
                                               {"rdblquote", U'\u201D'}}};

struct StyleWord {
  std::string_view word;
  std::uint8_t bit;
};
constexpr std::array<StyleWord, 4> kStyleWords = {
    {{"b", fsBold}, {"i", fsItalic}, {"ul", fsUnderline}, {"strike", fsStrikeOut}}};

struct AlignWord {
  std::string_view word;
  TDrkAlign align;
};
// Justified text (qj) is shown left-aligned.
constexpr std::array<AlignWord, 4> kAlignWords = {{{"ql", taLeft}, {"qr", taRight}, {"qc", taCenter}, {"qj", taLeft}}};

// Decodes a single code-page byte through Cp1250ToUtf8; if nothing comes back, the character shown
// is "?".
char32_t FromCp1250(unsigned char byte) {
  const std::u32string cps = Utf8ToCodePoints(Cp1250ToUtf8(std::string(1, char(byte))));
  return cps.empty() ? U'?' : cps[0];
}

// Returns -1 for any character that is not a hex digit, and callers check for that before using
// the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// kSkip drops every character in its group; the two table destinations collect font names and
// colours instead of text.
enum class Destination { kText, kSkip, kFontTable, kColourTable };

// What a group carries and restores when it closes.
struct GroupState {
  Destination dest = Destination::kText;
  int uc = 1;  // fallback characters after \uN
  // -1 means no \f in effect, in which case CurrentFont falls back to the \deff font.
  int font = -1;
  int halfPoints = -1;  // -1: the base size
  std::uint8_t style = 0;
  int colour = 0;  // 0: the base colour
  TDrkAlign align = taLeft;
  // In twips, as read from \fi and \li.
  int firstIndent = 0, leftIndent = 0;
};

struct RunU {
  std::u32string text;
  TDrkFont font;
};
struct ParagraphU {
  std::vector<RunU> runs;
  TDrkAlign align = taLeft;
  int firstIndent = 0, leftIndent = 0;
};

class RtfReader {
 public:
  // The root state is never popped, so State() always has a group to return, even with unbalanced
  // closing braces.
  explicit RtfReader(const TDrkFont& base) : base_(base) { stack_.push_back(Plain(GroupState{})); }

  std::vector<TRtfParagraph> Read(std::string_view rtf) {
    rtf_ = rtf;
    while (i_ < rtf_.size()) Step();
    // Text after the last \par still becomes a paragraph. If the document ends with \par, an empty
    // last paragraph is added.
    paragraphs_.push_back(std::move(paragraph_));  // as formatted at its last character
    std::vector<TRtfParagraph> out;
    for (ParagraphU& p : paragraphs_) {
      TRtfParagraph q{{}, p.align, p.firstIndent, p.leftIndent};
      for (RunU& r : p.runs) q.runs.push_back({CodePointsToUtf8(r.text), r.font});
      out.push_back(std::move(q));
    }
    return out;
  }

 private:
  GroupState& State() { return stack_.back(); }

  // Resets only the character formatting to the base; the destination, the uc count, the alignment
  // and the indents are kept.
  GroupState Plain(GroupState s) const {
    s.font = -1;
    s.halfPoints = -1;
    s.style = base_.style;
    s.colour = 0;
    return s;
  }

  TDrkFont CurrentFont() {
    const GroupState& s = State();
    TDrkFont f = base_;
    // Size comes from half-points with rounding: \fs24 gives 12, and \fs23 gives 11.5, which
    // rounds to 12. The result is never below 1.
    const auto name = fonts_.find(s.font >= 0 ? s.font : defaultFont_);
    if (name != fonts_.end() && !name->second.empty()) f.name = name->second;
    if (s.halfPoints > 0) f.size = std::max(1, int(std::nearbyint(s.halfPoints / 2.0)));
    f.style = s.style;
    // Colour index 0, an index past the table, or a table entry with no colour words leaves the
    // base colour.
    if (s.colour > 0 && s.colour < int(colours_.size()) && colours_[std::size_t(s.colour)])
      f.color = *colours_[std::size_t(s.colour)];
    return f;
  }

  void Put(char32_t c) {
    if (fallback_ > 0) {
      --fallback_;
      return;
    }
    switch (State().dest) {
      case Destination::kSkip: return;
      case Destination::kFontTable:
        if (c == U';') StoreFontName();
        else fontName_ += c;
        return;
      case Destination::kColourTable:
        // Each ";" closes one entry. In "{\colortbl;\red255\green0\blue0;}" the leading ";" gives
        // entry 0 with no colour, and entry 1 is 0xFF0000.
        if (c == U';') {
          colours_.push_back(colourSet_ ? std::optional<std::uint32_t>(colour_) : std::nullopt);
          colour_ = 0;
          colourSet_ = false;
        }
        return;
      case Destination::kText: break;
    }
    const TDrkFont font = CurrentFont();
    const GroupState& s = State();
    // The paragraph takes the format in effect at each character it receives, so the last one wins
    // until \par.
    paragraph_.align = s.align;
    paragraph_.firstIndent = s.firstIndent;
    paragraph_.leftIndent = s.leftIndent;
    std::vector<RunU>& runs = paragraph_.runs;
    // Consecutive characters in an equal font share a run.
    if (runs.empty() || !(runs.back().font == font)) runs.push_back({{}, font});
    runs.back().text += c;
  }

  void PutUnicode(long long n) {
    char32_t c = char32_t(n < 0 ? n + 65536 : n);
    if (c >= 0xD800 && c <= 0xDBFF) {  // the first half of a pair: wait for the second
      highSurrogate_ = c;
      return;
    }
    // A low surrogate with no high one before it becomes U+FFFD. A high surrogate that is not
    // followed by a low one is dropped.
    if (c >= 0xDC00 && c <= 0xDFFF)
      c = highSurrogate_ ? 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (c - 0xDC00) : U'\uFFFD';
    highSurrogate_ = 0;
    Put(c);
  }

  void StoreFontName() {
    // Stored under the number from the last \f seen in the table, with surrounding spaces trimmed.
    fonts_[fontEntry_] = Trim(CodePointsToUtf8(fontName_));
    fontName_.clear();
  }

  void EndParagraph() {
    paragraph_.align = State().align;
    paragraph_.firstIndent = State().firstIndent;
    paragraph_.leftIndent = State().leftIndent;
    paragraphs_.push_back(std::move(paragraph_));
    paragraph_ = {};
  }

  void ControlWord(std::string_view word, bool hasParam, long long param) {
    GroupState& s = State();
    // A word with no parameter, or with a non-zero one, switches its style on: \b and \b1 turn
    // bold on, \b0 turns it off.
    const bool on = !hasParam || param != 0;
    const int value = int(std::clamp(param, -1000000LL, 1000000LL));
    if (word == "u" && hasParam) {
      PutUnicode(param);
      fallback_ = s.uc;
      return;
    }
    // Any other control word ends a pending fallback count.
    fallback_ = 0;
    if (word == "uc" && hasParam) {
      s.uc = int(std::clamp(param, 0LL, 10LL));
    } else if (word == "bin" && hasParam) {
      // Skips the binary data bytes so that they are never read as text, and never past the end of
      // the input.
      i_ += std::size_t(std::clamp(param, 0LL, (long long)(rtf_.size() - i_)));  // raw bytes, never text
    } else if (word == "fonttbl") {
      s.dest = Destination::kFontTable;
    } else if (word == "colortbl") {
      s.dest = Destination::kColourTable;
    } else if (word == "deff" && hasParam) {
      defaultFont_ = value;
    } else if (word == "f" && hasParam) {
      if (s.dest == Destination::kFontTable) fontEntry_ = value;
      else s.font = value;
    } else if (word == "red" || word == "green" || word == "blue") {
      const int shift = word == "red" ? 16 : word == "green" ? 8 : 0;
      // Replaces only this word's byte of the colour being built. Example: \green128 sets bits 8
      // to 15 to 0x80. Values are clamped to 0 to 255.
      colour_ = (colour_ & ~(0xFFu << shift)) | (std::uint32_t(std::clamp(value, 0, 255)) << shift);
      colourSet_ = true;
    } else if (word == "fs" && hasParam) {
      s.halfPoints = value;
    } else if (word == "cf" && hasParam) {
      s.colour = value;
    } else if (word == "ulnone") {
      s.style &= std::uint8_t(~fsUnderline);
    } else if (word == "plain") {
      s = Plain(s);
    } else if (word == "pard") {
      s.align = taLeft;
      s.firstIndent = s.leftIndent = 0;
    } else if (word == "fi" && hasParam) {
      s.firstIndent = value;
    } else if (word == "li" && hasParam) {
      s.leftIndent = value;
    } else if (word == "par") {
      if (s.dest == Destination::kText) EndParagraph();
    } else {
      // Words not matched above are looked up in the four tables; a word in none of them is
      // ignored.
      for (const StyleWord& w : kStyleWords)
        if (word == w.word) s.style = on ? (s.style | w.bit) : (s.style & ~w.bit);
      for (const AlignWord& w : kAlignWords)
        if (word == w.word) s.align = w.align;
      for (std::string_view d : kDestinations)
        if (word == d) s.dest = Destination::kSkip;
      for (const Special& sp : kSpecials)
        if (word == sp.word) Put(sp.text);
    }
  }

  void Step() {
    const char c = rtf_[i_];
    if (c == '{') {
      // The new group starts as a copy of the enclosing one, so it inherits the formatting in
      // effect.
      stack_.push_back(State());
      fallback_ = 0;
      ++i_;
    } else if (c == '}') {
      // A font entry whose closing brace comes before any ";" is stored here so that its name is
      // not lost.
      if (State().dest == Destination::kFontTable && !fontName_.empty()) StoreFontName();
      if (stack_.size() > 1) stack_.pop_back();
      fallback_ = 0;
      ++i_;
    } else if (c == '\r' || c == '\n') {
      ++i_;
    } else if (c != '\\') {
      // The program writes its documents from UTF-8 strings; a byte that starts no UTF-8 sequence comes
      // from a document saved in the code page.
      char32_t decoded = 0;
      if (!NextCodePoint(rtf_, i_, decoded)) decoded = FromCp1250(static_cast<unsigned char>(rtf_[i_++]));
      Put(decoded);
    } else if (i_ + 1 >= rtf_.size()) {
      ++i_;
    } else if (std::isalpha(static_cast<unsigned char>(rtf_[i_ + 1]))) {
      std::size_t j = i_ + 1;
      while (j < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[j]))) ++j;
      const std::string_view word = rtf_.substr(i_ + 1, j - i_ - 1);
      bool hasParam = false;
      long long param = 0;
      const bool negative = j < rtf_.size() && rtf_[j] == '-';
      if (negative) ++j;
      const std::size_t digits = j;
      // At most 12 digits are read, which keeps the parameter far inside the range of long long.
      // Further digits are left in the stream and read as text.
      while (j < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[j])) && j - digits < 12) {
        param = param * 10 + (rtf_[j] - '0');
        hasParam = true;
        ++j;
      }
      if (negative) param = -param;
      // One space after the word is its delimiter and is consumed. Example: "\fs24 Text" gives the
      // word fs with 24, and the text starts at "T".
      if (j < rtf_.size() && rtf_[j] == ' ') ++j;
      i_ = j;
      ControlWord(word, hasParam, param);
    } else {
      const char symbol = rtf_[i_ + 1];
      i_ += 2;
      switch (symbol) {
        case '\'':
          // \'xx gives a code-page byte. Example: \'b9 becomes FromCp1250(0xB9).
          if (i_ + 1 < rtf_.size() && HexDigit(rtf_[i_]) >= 0 && HexDigit(rtf_[i_ + 1]) >= 0) {
            Put(FromCp1250(static_cast<unsigned char>(HexDigit(rtf_[i_]) * 16 + HexDigit(rtf_[i_ + 1]))));
            i_ += 2;
          } else if (i_ < rtf_.size() && HexDigit(rtf_[i_]) >= 0) {
            ++i_;  // a cut escape shows nothing
          }
          break;
        // \* marks an ignorable destination, so its whole group is skipped whatever word follows
        // it.
        case '*': State().dest = Destination::kSkip; break;
        case '~': Put(U'\u00A0'); break;
        case '_': Put(U'-'); break;
        case '\r':
        // A backslash followed by a line break counts as \par.
        case '\n': ControlWord("par", false, 0); break;
        case '\\':
        case '{':
        case '}': Put(char32_t(symbol)); break;
        default: break;  // \- and the other control symbols show nothing
      }
    }
  }

  const TDrkFont base_;
  std::string_view rtf_;
  std::size_t i_ = 0;
  std::vector<GroupState> stack_;
  int fallback_ = 0;  // characters still to drop after a \uN
  char32_t highSurrogate_ = 0;
  int defaultFont_ = 0;
  std::map<int, std::string> fonts_;
  int fontEntry_ = 0;
  std::u32string fontName_;
  std::vector<std::optional<std::uint32_t>> colours_;
  std::uint32_t colour_ = 0;
  bool colourSet_ = false;
  ParagraphU paragraph_;
  std::vector<ParagraphU> paragraphs_;
};

// Converts a UTF-8 std::string to a QString.
QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Only the first five characters are checked; the rest of the text is not validated.
bool IsRichText(std::string_view text) { return text.size() >= 5 && SameText(text.substr(0, 5), "{\\rtf"); }

std::vector<TRtfParagraph> ReadRtf(std::string_view rtf, const TDrkFont& base) { return RtfReader(base).Read(rtf); }

// Paragraphs are joined with LF, and the run formatting is discarded.
std::string RtfToText(std::string_view rtf) {
  StringList paragraphs;
  for (const TRtfParagraph& p : ReadRtf(rtf)) {
    std::string text;
    for (const TRtfRun& r : p.runs) text += r.text;
    paragraphs.push_back(std::move(text));
  }
  return JoinList(paragraphs, "\n");
}

// Text that does not start like RTF is shown as plain text unchanged.
void LoadRichText(const std::string& text, QTextEdit& editor) {
  if (!IsRichText(text)) {
    editor.setPlainText(Q(text));
    return;
  }
  editor.clear();
  QTextCursor cursor(editor.document());
  // There are 1440 twips in an inch. Example: at 96 dpi, \li720 gives a 48-pixel left margin.
  const double pixelsPerTwip = editor.logicalDpiX() / 1440.0;
  bool first = true;
  // pointSize is -1 for a font sized in pixels, hence the minimum of 1.
  const TDrkFont base{editor.font().family().toStdString(), std::max(1, editor.font().pointSize())};
  for (const TRtfParagraph& p : ReadRtf(text, base)) {
    QTextBlockFormat block;
    block.setAlignment(p.align == taRight ? Qt::AlignRight : p.align == taCenter ? Qt::AlignHCenter : Qt::AlignLeft);
    block.setTextIndent(p.firstIndentTwips * pixelsPerTwip);
    // A negative first-line indent is kept for a hanging indent, while a negative left margin is
    // clamped to 0.
    block.setLeftMargin(std::max(0, p.leftIndentTwips) * pixelsPerTwip);
    // The first paragraph reuses the block that the cleared document already holds; inserting a
    // new block there would leave an empty first line.
    if (first) cursor.setBlockFormat(block);
    else cursor.insertBlock(block);
    first = false;
    for (const TRtfRun& r : p.runs) {
      QTextCharFormat format;
      format.setFontFamilies({Q(r.font.name)});
      format.setFontPointSize(r.font.size);
      format.setFontWeight(r.font.style & fsBold ? QFont::Bold : QFont::Normal);
      format.setFontItalic(r.font.style & fsItalic);
      format.setFontUnderline(r.font.style & fsUnderline);
      format.setFontStrikeOut(r.font.style & fsStrikeOut);
      // The colour is 0xRRGGBB, in the same layout that \red, \green and \blue build.
      format.setForeground(QColor(int(r.font.color >> 16 & 0xFF), int(r.font.color >> 8 & 0xFF), int(r.font.color & 0xFF)));
      // A line break inside a paragraph stays inside its block.
      cursor.insertText(Q(r.text).replace(QChar('\n'), QChar::LineSeparator), format);
    }
  }
  // Leaves the editor's cursor at the start of the document rather than after the inserted text.
  editor.setTextCursor(QTextCursor(editor.document()));
}

}  // namespace plenvu

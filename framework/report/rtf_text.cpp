#include "framework/report/rtf_text.h"

#include <QPlainTextEdit>

#include <array>
#include <cctype>
#include <vector>

#include "framework/text/cp1250.h"
#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// Groups that hold no document text.
constexpr std::array<std::string_view, 24> kDestinations = {
    "fonttbl", "colortbl", "stylesheet", "info",     "pict",      "object",    "header",  "headerl",
    "headerr", "headerf",  "footer",     "footerl",  "footerr",   "footerf",   "footnote", "listtable",
    "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles",
    "datastore"};

struct Special {
  std::string_view word;
  char32_t text;
};
constexpr std::array<Special, 10> kSpecials = {{{"par", U'\n'},
                                                {"line", U'\n'},
                                                {"tab", U'\t'},
                                                {"emdash", U'\u2014'},
                                                {"endash", U'\u2013'},
                                                {"bullet", U'\u2022'},
                                                {"lquote", U'\u2018'},
                                                {"rquote", U'\u2019'},
                                                {"ldblquote", U'\u201C'},
                                                {"rdblquote", U'\u201D'}}};

char32_t FromCp1250(unsigned char byte) {
  const std::u32string cps = Utf8ToCodePoints(Cp1250ToUtf8(std::string(1, char(byte))));
  return cps.empty() ? U'?' : cps[0];
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

struct GroupState {
  bool skip = false;
  int uc = 1;  // fallback characters after \uN
};

}  // namespace

std::string RtfToText(std::string_view rtf) {
  std::u32string out;
  std::vector<GroupState> stack{GroupState{}};
  int fallback = 0;  // characters still to drop after a \uN
  auto put = [&](char32_t c) {
    if (fallback > 0) {
      --fallback;
      return;
    }
    if (!stack.back().skip) out += c;
  };
  std::size_t i = 0;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(stack.back());
      fallback = 0;
      ++i;
    } else if (c == '}') {
      if (stack.size() > 1) stack.pop_back();
      fallback = 0;
      ++i;
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else if (c != '\\') {
      put(static_cast<unsigned char>(c) < 0x80 ? char32_t(c) : FromCp1250(static_cast<unsigned char>(c)));
      ++i;
    } else if (i + 1 >= rtf.size()) {
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
      std::size_t j = i + 1;
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
      const std::string_view word = rtf.substr(i + 1, j - i - 1);
      bool has_param = false;
      long long param = 0;
      const std::size_t digits = j;
      if (j < rtf.size() && rtf[j] == '-') ++j;
      while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j])) && j - digits < 12) {
        param = param * 10 + (rtf[j] - '0');
        has_param = true;
        ++j;
      }
      if (has_param && rtf[digits] == '-') param = -param;
      if (j < rtf.size() && rtf[j] == ' ') ++j;
      i = j;
      if (word == "u" && has_param) {
        put(char32_t(param < 0 ? param + 65536 : param));
        fallback = stack.back().uc;
      } else if (word == "uc" && has_param) {
        stack.back().uc = int(std::max(0LL, std::min(param, 10LL)));
      } else {
        fallback = 0;
        for (std::string_view d : kDestinations)
          if (word == d) stack.back().skip = true;
        for (const Special& s : kSpecials)
          if (word == s.word) put(s.text);
      }
    } else {
      const char symbol = rtf[i + 1];
      i += 2;
      switch (symbol) {
        case '\'':
          if (i + 1 < rtf.size() && HexDigit(rtf[i]) >= 0 && HexDigit(rtf[i + 1]) >= 0) {
            put(FromCp1250(static_cast<unsigned char>(HexDigit(rtf[i]) * 16 + HexDigit(rtf[i + 1]))));
            i += 2;
          } else if (i < rtf.size() && HexDigit(rtf[i]) >= 0) {
            ++i;  // a cut escape shows nothing
          }
          break;
        case '*': stack.back().skip = true; break;
        case '~': put(U'\u00A0'); break;
        case '_': put(U'-'); break;
        case '\r':
        case '\n': put(U'\n'); break;
        case '\\':
        case '{':
        case '}': put(char32_t(symbol)); break;
        default: break;  // \- and the other control symbols show nothing
      }
    }
  }
  return CodePointsToUtf8(out);
}

void LoadRichText(const std::string& text, QPlainTextEdit& editor) {
  const bool rtf = text.size() >= 5 && SameText(std::string_view(text).substr(0, 5), "{\\rtf");
  editor.setPlainText(QString::fromStdString(rtf ? RtfToText(text) : text));
}

}  // namespace plenvu

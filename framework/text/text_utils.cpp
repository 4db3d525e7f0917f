/*
 * Text helpers used across the program. Case changes work on Unicode code points, so UTF-8 letters
 * such as the Polish ones fold correctly. Number formatting and parsing go through <charconv>,
 * which never consults the locale. Date text follows one fixed "yyyy-MM-dd HH:mm:ss" layout, cut
 * or zero-filled per field. File reading returns raw bytes and throws with a Polish message.
 */
#include "framework/text/text_utils.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/text/cp1250.h"

namespace plenvu {
namespace {

// Latin-1 lower case letters sit 32 above their capitals, except 0xF7, the division sign. In the
// Latin Extended-A runs, 0x105 (odd) becomes 0x104 and 0x142 (even) becomes 0x141. Code points
// outside these ranges, 0xDF among them, are returned unchanged.
char32_t UpperCodePoint(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  // Latin Extended-A pairs: most are upper/lower at even/odd, two runs are odd/even.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c - 1 : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  return c;
}

// Mirrors UpperCodePoint. 0xD7, the multiplication sign, is excluded from the Latin-1 block.
char32_t LowerCodePoint(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c & 1) ? c : c + 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  return c;
}

// Blank, tab, CR, LF and the other control bytes count as trimmable. The cast keeps UTF-8 bytes at
// 0x80 and above from being trimmed.
bool IsTrimmed(unsigned char c) { return c <= ' '; }

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string UpperText(std::string_view text) {
  std::u32string cps = Utf8ToCodePoints(text);
  for (char32_t& c : cps) c = UpperCodePoint(c);
  return CodePointsToUtf8(cps);
}

std::string LowerText(std::string_view text) {
  std::u32string cps = Utf8ToCodePoints(text);
  for (char32_t& c : cps) c = LowerCodePoint(c);
  return CodePointsToUtf8(cps);
}

// Only differences covered by UpperCodePoint are ignored.
bool SameText(std::string_view a, std::string_view b) { return UpperText(a) == UpperText(b); }

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

namespace {

// The text and the pattern as they are compared: folded once for a search
// that ignores case. Folding keeps every letter's UTF-8 length for the
// scripts we meet, so positions in the folded copies are positions in the
// text; when it would not, the search falls back to exact bytes.
class Comparable {
 public:
  // If upper-casing changes the text's byte length, the raw views are kept, because folded
  // positions would no longer match the text. The views point into this object's own strings, so
  // the object is only used as a local.
  Comparable(std::string_view text, std::string_view pattern, bool ignore_case) : text_(text), pattern_(pattern) {
    if (!ignore_case) return;
    std::string t = UpperText(text), p = UpperText(pattern);
    if (t.size() != text.size()) return;
    folded_text_ = std::move(t);
    folded_pattern_ = std::move(p);
    text_ = folded_text_;
    pattern_ = folded_pattern_;
  }
  // 0-based index of the next occurrence at or after `from`; npos when none.
  std::size_t Find(std::size_t from) const { return text_.find(pattern_, from); }

 private:
  std::string folded_text_, folded_pattern_;
  std::string_view text_, pattern_;
};

}  // namespace

// `start` is 1-based, and 0 or a value past the end gives 0. PosFrom("b", "abcb", 3) searches from
// index 2, finds index 3 and returns 4.
std::size_t PosFrom(std::string_view pattern, std::string_view text, std::size_t start, bool ignore_case) {
  if (pattern.empty() || start < 1 || start > text.size()) return 0;
  const std::size_t at = Comparable(text, pattern, ignore_case).Find(start - 1);
  return at == std::string::npos ? 0 : at + 1;
}

std::string ReplaceAll(std::string_view text, std::string_view old_text, std::string_view new_text,
                       unsigned flags) {
  // An empty pattern would match again at the same index forever. The output is sliced from the
  // original text, so its unmatched case is kept.
  if (old_text.empty() || old_text == new_text) return std::string(text);
  // One search over one (folded) copy: the work grows with the text, not with
  // the text times the number of occurrences.
  const Comparable haystack(text, old_text, flags & kIgnoreCase);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  // The search resumes after each replaced match, so overlapping matches are not found again:
  // replacing "aa" by "b" in "aaa" gives "ba".
  for (std::size_t at = haystack.Find(0); at != std::string_view::npos; at = haystack.Find(copied)) {
    out.append(text.substr(copied, at - copied));
    out.append(new_text);
    copied = at + old_text.size();
    if (!(flags & kReplaceAll)) break;
  }
  out.append(text.substr(copied));
  return out;
}

// Every byte found in `separators` ends a piece. "a\r\nb" with the default separators gives "a",
// "", "b". Without `clean`, a trailing separator adds an empty last piece and empty text gives one
// empty piece; with `clean`, blank pieces are dropped.
StringList SplitToList(std::string_view text, std::string_view separators, bool clean) {
  StringList out;
  if (separators.empty()) separators = "\r\n";
  std::size_t begin = 0;
  auto push = [&](std::string_view piece) {
    if (clean) {
      piece = TrimView(piece);
      if (piece.empty()) return;
    }
    out.emplace_back(piece);
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (separators.find(text[i]) != std::string_view::npos) {
      push(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  push(text.substr(begin));
  return out;
}

// Empty pieces count: NthToken(3, "a,,b", ",") gives "b".
std::string NthToken(int n, std::string_view text, std::string_view separators) {
  const StringList parts = SplitToList(text, separators, false);
  return (n >= 1 && n <= int(parts.size())) ? parts[n - 1] : std::string();
}

std::string JoinList(const StringList& items, std::string_view separator, bool keep_trailing) {
  std::string out;
  for (const std::string& s : items) out.append(s).append(separator);
  // A separator is added after every item and the last one is cut, so an empty list gives "".
  if (!keep_trailing && !items.empty()) out.resize(out.size() - separator.size());
  return out;
}

std::string RemoveChars(std::string_view text, std::string_view chars) {
  std::string out;
  for (char c : text)
    if (chars.find(c) == std::string_view::npos) out += c;
  return out;
}

// Each search starts from the beginning again. "x[a]y[b]z" with "[" and "]" becomes "xyz". An
// empty `start` removes from 0 through the first `end`, only once. An empty `end` removes to the
// end of the text. A `start` with no later `end` stops the loop.
bool RemoveSections(std::string& text, std::string_view start, std::string_view end) {
  bool changed = false;
  for (;;) {
    const std::size_t a = start.empty() ? 0 : text.find(start);
    if (a == std::string::npos) break;
    std::size_t b;
    if (end.empty()) {
      b = text.size();
    } else {
      const std::size_t e = text.find(end, a + start.size());
      if (e == std::string::npos) break;
      b = e + end.size();
    }
    if (b == a) break;
    text.erase(a, b - a);
    changed = true;
    if (start.empty()) break;
  }
  return changed;
}

std::string RemoveBlanks(std::string_view text) { return RemoveChars(text, " "); }

std::string ReplaceChars(std::string_view text, std::string_view chars, char replacement) {
  std::string out(text);
  for (char& c : out)
    if (chars.find(c) != std::string_view::npos) c = replacement;
  return out;
}

int CountChar(char c, std::string_view text) {
  int n = 0;
  for (char t : text) n += (t == c);
  return n;
}

std::string BoolToTN(bool b) { return b ? "T" : "N"; }

bool TextToBool(std::string_view text) {
  // Only the first byte matters and a leading blank is not skipped: "yes" and "1" are true, while
  // " T" and "" are false.
  const char c = text.empty() ? ' ' : char(std::toupper(static_cast<unsigned char>(text[0])));
  return c == '1' || c == 'T' || c == 'Y';
}

// std::to_chars without a format gives the shortest round-trip text, always with ".". NaN and
// infinities become "0".
std::string FormatFloat(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string FormatFloat32(float v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// If the text does not fit 512 bytes, for example with huge values or many decimals, the result is
// "0".
std::string FormatFixed(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "0";
  return std::string(buf, r.ptr);
}

bool ParseDouble(std::string_view text, double& out) {
  text = TrimView(text);
  // std::from_chars rejects a leading '+', so one is skipped. "inf" and "nan" parse but are
  // refused by the finiteness check. `out` is left untouched on any failure.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool ParseInt(std::string_view text, long long& out) {
  text = TrimView(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  long long v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // Only base-10 text is accepted: "12.5" stops at '.' and fails, and out-of-range values fail
  // too.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = v;
  return true;
}

long long StrToIntDef(std::string_view text, long long fallback) {
  long long v;
  return ParseInt(text, v) ? v : fallback;
}

double StrToFloatDef(std::string_view text, double fallback) {
  double v;
  return ParseDouble(text, v) ? v : fallback;
}

// `c` must not be 0. For example, 7*3/2 gives q=10 and r=1; 2≥2, so the result is 11. -7*3/2 gives
// -11.
int MulDiv(int a, int b, int c) {
  const long long n = (long long)a * b;
  const long long q = n / c, r = n % c;
  // Round the remainder: twice its size reaching c means half or more.
  const bool away = 2 * (r < 0 ? -r : r) >= (c < 0 ? -(long long)c : c);
  return int(away ? q + ((n < 0) != (c < 0) ? -1 : 1) : q);
}

// The most significant digit comes first and there is no sign: 61 gives "z", 62 gives "10", -5
// gives "5" and 0 gives "". Negating in unsigned arithmetic also covers the smallest long long.
std::string IntToBase62(long long v) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  std::string out;
  while (u) {
    out.insert(out.begin(), kDigits[u % 62]);
    u /= 62;
  }
  return out;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        // A tab becomes "&#9;". Bytes at 0x80 and above are copied unchanged, so UTF-8 passes
        // through.
        if (static_cast<unsigned char>(c) < 32)
          out += "&#" + std::to_string(int(c)) + ";";
        else
          out += c;
    }
  }
  return out;
}

std::string XmlTextEscape(std::string_view text) {
  std::string clean(text);
  for (char& c : clean)
    if (static_cast<unsigned char>(c) < 32 && c != '\t' && c != '\n' && c != '\r') c = ' ';
  return XmlEscape(clean);
}

// 1234567.891 is rounded to "1234567.89", and the integer part is then grouped from the right into
// "1 234 567.89". The sign is taken from the rounded text, so -0.001 gives "0.00" with no minus.
std::string FormatGrouped(double v) {
  std::string digits = FormatFixed(std::fabs(v), 2);
  const std::size_t dot = digits.find('.');
  std::string whole = digits.substr(0, dot);
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i && (whole.size() - i) % 3 == 0) grouped += ' ';
    grouped += whole[i];
  }
  const bool negative = v < 0 && FormatFixed(std::fabs(v), 2) != "0.00";
  return (negative ? "-" : "") + grouped + digits.substr(dot);
}

std::string NormalizeTypedValue(std::string_view code, std::string_view text) {
  if (code.empty()) return std::string(text);
  const char kind = char(std::toupper(static_cast<unsigned char>(code[0])));
  auto decimal = [](std::string_view t) { return ReplaceChars(Trim(t), ",", '.'); };
  switch (kind) {
    case 'F': return FormatFloat(StrToFloatDef(decimal(text), 0));
    case 'I': return std::to_string(StrToIntDef(Trim(text), 0));
    case 'L': return BoolToTN(TextToBool(text));
    // Only digits, signs, 'e', 'E' and '.' are kept after commas become dots, so "1 234,5 zł"
    // becomes 1234.5, which gives "1 234.50".
    case 'N': {
      std::string kept;
      for (char c : decimal(text))
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == 'E' || c == 'e' || c == '.')
          kept += c;
      return FormatGrouped(StrToFloatDef(kept, 0));
    }
    // "S3" applied to "abcdef" gives "abc". Counting is in code points, so no UTF-8 letter is
    // split, and a shorter or equal text is returned unchanged.
    case 'S': {
      const long long n = StrToIntDef(code.substr(1), 0);
      const std::u32string cps = Utf8ToCodePoints(text);
      if (n >= 1 && n < (long long)cps.size()) return CodePointsToUtf8(cps.substr(0, std::size_t(n)));
      return std::string(text);
    }
    default: return std::string(text);
  }
}

// Local time, through POSIX localtime_r.
DateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatDateTimeUpTo(char cut_after, char fill_to, const DateTime& t) {
  if (t.IsZero()) return {};
  // These are the character counts that end each field in the full text. Any other letter keeps
  // all 19.
  auto field_end = [](char f) {
    switch (f) {
      case 'y': return 4;
      case 'M': return 7;
      case 'd': return 10;
      case 'h': return 13;
      case 'm': return 16;
      default: return 19;
    }
  };
  char full[32];
  std::snprintf(full, sizeof full, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  const int cut = field_end(cut_after);
  const int fill = field_end(fill_to);
  std::string out(full, full + cut);
  // Cutting after 'd' and filling to 'm' appends " 00:00" to "yyyy-MM-dd".
  if (fill > cut) out += std::string("0000-00-00 00:00:00").substr(cut, fill - cut);
  return out;
}

// 'y' never lies beyond the cut, so nothing is filled.
std::string CurrentDateTimeText() { return FormatDateTimeUpTo('s', 'y', Now()); }
std::string CurrentDateText() { return FormatDateTimeUpTo('d', 'y', Now()); }

// Fields are read at fixed positions, and separator characters are not checked. Reading stops at
// the first field that runs past the text. A missing date part keeps today's value, a missing time
// part keeps 0, and an unparsable field keeps its default.
DateTime ParseDateTime(std::string_view text) {
  const DateTime today = Now();
  DateTime out{today.year, today.month, today.day, 0, 0, 0};
  struct Field {
    std::size_t pos, len;
    int* target;
  } fields[] = {{0, 4, &out.year}, {5, 2, &out.month}, {8, 2, &out.day},
                {11, 2, &out.hour}, {14, 2, &out.minute}, {17, 2, &out.second}};
  for (const Field& f : fields) {
    if (f.pos + f.len > text.size()) break;
    long long v;
    if (ParseInt(text.substr(f.pos, f.len), v)) *f.target = int(v);
  }
  return out;
}

std::string FileToString(const std::string& path) {
  // Binary mode keeps line ends as they are, and an empty file gives "".
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("Nie mogę otworzyć pliku \"" + path + "\"");
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw std::runtime_error("Błąd odczytu pliku \"" + path + "\"");
  return buf.str();
}

}  // namespace plenvu

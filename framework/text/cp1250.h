#pragma once

#include <string>
#include <string_view>

namespace plenvu {

// Text inside the program is UTF-8. Older files and some exports use the
// Central European Windows code page 1250.
std::string Cp1250ToUtf8(std::string_view bytes);
// Characters that code page 1250 cannot hold become "?".
std::string Utf8ToCp1250(std::string_view utf8);
// Byte of code page 1250 that holds `c`, or -1 when the code page has none.
int Cp1250ByteOf(char32_t c);
bool IsValidUtf8(std::string_view bytes);
// Decodes the UTF-8 sequence that starts at `i` and moves `i` past it; on an
// invalid or cut sequence returns false and leaves `i` where it was.
bool NextCodePoint(std::string_view s, std::size_t& i, char32_t& c);
// The mark some editors put before UTF-8 text; it is no text.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
// UTF-8 when the bytes are valid UTF-8 (a byte-order mark at the start is
// dropped), otherwise read as code page 1250.
std::string DecodeTextFile(std::string_view bytes);

// Code points of a UTF-8 text (invalid bytes become U+FFFD) and back.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view text);

}  // namespace plenvu

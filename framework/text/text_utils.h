#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plenvu {

using StringList = std::vector<std::string>;

// --- Case -------------------------------------------------------------------
// Upper case for the Latin letters the program meets, Polish ones included.
std::string UpperText(std::string_view text);
std::string LowerText(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
std::string Trim(std::string_view text);  // blanks and control characters

// --- Search and replace ---------------------------------------------------------
enum ReplaceFlags : unsigned { kReplaceAll = 1, kIgnoreCase = 2 };
std::string ReplaceAll(std::string_view text, std::string_view old_text, std::string_view new_text,
                       unsigned flags = kReplaceAll);
// 1-based position of `pattern` at or after `start`; 0 when absent or empty.
std::size_t PosFrom(std::string_view pattern, std::string_view text, std::size_t start = 1,
                    bool ignore_case = false);

// --- Splitting and joining ------------------------------------------------------
StringList SplitToList(std::string_view text, std::string_view separators, bool clean);
std::string NthToken(int n, std::string_view text, std::string_view separators);
std::string JoinList(const StringList& items, std::string_view separator, bool keep_trailing = false);

std::string RemoveChars(std::string_view text, std::string_view chars);
// Removes every section from `start` through the end of the next `end`; true when anything went.
bool RemoveSections(std::string& text, std::string_view start, std::string_view end);
std::string RemoveBlanks(std::string_view text);
std::string ReplaceChars(std::string_view text, std::string_view chars, char replacement);
int CountChar(char c, std::string_view text);

// --- Values -------------------------------------------------------------------
std::string BoolToTN(bool b);
bool TextToBool(std::string_view text);

// Numbers always with "." whatever the process locale.
std::string FormatFloat(double v);  // shortest text that reads back as the same double
std::string FormatFloat32(float v);  // shortest text that reads back as the same float
std::string FormatFixed(double v, int decimals);
// Whole text must be a number (blanks around allowed); "," is not a decimal separator here.
bool ParseDouble(std::string_view text, double& out);
bool ParseInt(std::string_view text, long long& out);
long long StrToIntDef(std::string_view text, long long fallback);
double StrToFloatDef(std::string_view text, double fallback);

// a * b / c in 64 bits, rounded to the nearest whole number, halves away from
// zero; the dialogs scale their layout units with it.
int MulDiv(int a, int b, int c);

std::string IntToBase62(long long v);
std::string XmlEscape(std::string_view text);
// XmlEscape of a text whose control characters other than tab, line feed and
// carriage return have become blanks: XML 1.0 and HTML allow no others, not
// even as character references.
std::string XmlTextEscape(std::string_view text);
// Trimmed text converted by the type code of a value-list cell ("F", "I", "L", "N", "S<n>").
std::string NormalizeTypedValue(std::string_view code, std::string_view text);
// "### ### ### ##0.00": blanks between thousands, two decimals, "." separator.
std::string FormatGrouped(double v);

// --- Dates --------------------------------------------------------------------
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool IsZero() const { return !year && !month && !day && !hour && !minute && !second; }
  bool operator==(const DateTime&) const = default;
};
DateTime Now();
// "yyyy-MM-dd HH:mm:ss" cut after the field `cut_after`; when `fill_to` lies further,
// the positions up to it come from "0000-00-00 00:00:00". A zero date gives "".
std::string FormatDateTimeUpTo(char cut_after, char fill_to, const DateTime& t);
std::string CurrentDateTimeText();
std::string CurrentDateText();
DateTime ParseDateTime(std::string_view text);

// --- Files --------------------------------------------------------------------
// Whole file as bytes; throws std::runtime_error (Polish message) when it cannot be read.
std::string FileToString(const std::string& path);
// Writes to a temporary file in the target's folder and renames it over the
// target only when complete, so a failed write never leaves a half-written file
// in place of a good one. The temporary file has no name until it is complete,
// so a save killed half-way leaves nothing behind. A replaced file keeps its
// permissions, ACL and extended attributes, and its owner and group where the
// process may set them (otherwise it becomes the saver's, and other hard links
// keep the old content); a read-only one is refused; a symbolic link is written through
// only when it belongs to the user or to its folder's owner. Throws
// std::runtime_error ("Nie można zapisać pliku ...: <reason>").
void StringToFile(std::string_view bytes, const std::string& path);
// Polish reason for a file system error number ("brak uprawnień", ...).
std::string FileErrorReason(int errorNumber);

// Unscrambles a text that the program stores scrambled.
std::string StringDecoder(std::string_view stored);

}  // namespace plenvu

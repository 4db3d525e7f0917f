#include "framework/settings/props.h"

#include <algorithm>

#include "framework/text/cp1250.h"
#include "framework/text/text_utils.h"

namespace plenvu {

namespace {

// A name as it is kept: without blanks and control characters around it, nor the byte-order marks that
// files joined together or a mark behind line ends leave before it.
std::string EntryName(std::string_view name) {
  std::string trimmed = Trim(name);
  while (trimmed.starts_with(kUtf8ByteOrderMark))
    trimmed = Trim(std::string_view(trimmed).substr(kUtf8ByteOrderMark.size()));
  return trimmed;
}

}  // namespace

int TProps::IndexOfName(std::string_view name) const {
  const std::string key = UpperText(name);
  for (int i = 0; i < Count(); ++i)
    if (UpperText(entries_[i].first) == key) return i;
  return -1;
}

std::string TProps::GetValue(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : entries_[i].second;
}

void TProps::SetValue(std::string_view name, std::string_view value) {
  const int i = IndexOfName(name);
  if (i >= 0)
    entries_[i].second = ReplaceChars(value, Breaks(), ' ');
  else
    Add(name, value);
}

std::string TProps::Breaks() const { return separator_ == '\r' ? std::string("\r\n") : std::string(1, separator_); }

void TProps::Add(std::string_view name, std::string_view value) {
  const std::string trimmed = EntryName(name);
  // A name with "=" or a line break could not be read back as the same entry.
  if (trimmed.empty() || trimmed.find_first_of(Breaks() + "=") != std::string::npos) return;
  // A line break inside a value would cut the entry in two when read back.
  const std::string clean = ReplaceChars(value, Breaks(), ' ');
  const int i = IndexOfName(trimmed);
  if (i >= 0) {
    entries_[i].second = clean;
  } else if (keepEmpty || !clean.empty()) {
    entries_.emplace_back(trimmed, clean);
  }
}

std::string TProps::SaveToText() const {
  std::string out;
  for (const auto& [name, value] : entries_)
    if (keepEmpty || !value.empty()) out.append(name).append("=").append(value) += separator_;
  return out;
}

void TProps::LoadFromText(std::string_view text) {
  if (text.empty()) return;
  std::string body(text);
  if (separator_ == '\r') body = ReplaceAll(body, "\r\n", "\r");
  // A lone line feed also ends an entry, so files edited on Linux read back.
  for (const std::string& piece : SplitToList(body, Breaks(), false)) AddLine(piece);
}

void TProps::AddLine(std::string_view line) {
  const std::size_t p = line.find('=');
  if (p == std::string_view::npos || p == 0) return;
  Add(line.substr(0, p), line.substr(p + 1));
}

int TVProps::IndexOfName(std::string_view name) const {
  const std::string key = UpperText(name);
  for (int i = 0; i < Count(); ++i)
    if (UpperText(entries_[i].first) == key) return i;
  return -1;
}

Variant TVProps::GetValue(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? Variant(0LL) : entries_[i].second;
}

void TVProps::SetValue(std::string_view name, const Variant& value) {
  const std::string trimmed = Trim(name);
  if (trimmed.empty()) return;
  const int i = IndexOfName(trimmed);
  if (i >= 0)
    entries_[i].second = value;
  else
    entries_.emplace_back(trimmed, value);
}

std::string DecodeSettingsFile(std::string_view bytes) {
  if (bytes.starts_with(kUtf8ByteOrderMark)) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t end = std::min(bytes.find_first_of("\r\n"), bytes.size());
    const std::string_view line = bytes.substr(0, end);
    text += IsValidUtf8(line) ? std::string(line) : Cp1250ToUtf8(line);
    const std::size_t breaks = std::min(bytes.find_first_not_of("\r\n", end), bytes.size());
    text += bytes.substr(end, breaks - end);
    bytes.remove_prefix(breaks);
  }
  return text;
}

}  // namespace plenvu

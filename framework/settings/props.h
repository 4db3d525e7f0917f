#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace plenvu {

// Ordered name=value list. Names compare ignoring case (Polish letters too);
// entries keep their insertion order and their first spelling.
class TProps {
 public:
  explicit TProps(char separator = '\r') : separator_(separator) {}

  std::string GetValue(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
  void Add(std::string_view name, std::string_view value);
  int IndexOfName(std::string_view name) const;

  int Count() const { return int(entries_.size()); }
  const std::string& NameAt(int i) const { return entries_[i].first; }
  const std::string& ValueAt(int i) const { return entries_[i].second; }
  void Clear() { entries_.clear(); }

  std::string SaveToText() const;
  void SetText(std::string_view text) {
    Clear();
    LoadFromText(text);
  }
  void LoadFromText(std::string_view text);
  void AddLine(std::string_view line);

  bool keepEmpty = true;

 private:
  std::string Breaks() const;  // the characters that end an entry

  char separator_;
  std::vector<std::pair<std::string, std::string>> entries_;
};

// Name-to-value pairs behind the property panels, slider and check box.
using Variant = std::variant<long long, double, bool, std::string>;

class TVProps {
 public:
  int IndexOfName(std::string_view name) const;
  Variant GetValue(std::string_view name) const;  // integer 0 when missing
  void SetValue(std::string_view name, const Variant& value);
  void Add(std::string_view name, const Variant& value) { SetValue(name, value); }
  int Count() const { return int(entries_.size()); }
  const std::string& NameAt(int i) const { return entries_[i].first; }
  void Clear() { entries_.clear(); }

 private:
  std::vector<std::pair<std::string, Variant>> entries_;
};

// The settings file's bytes as text, line by line: a line that is UTF-8 (ours)
// stays, any other is code page 1250 (the original program's). Decided for the
// whole file, one line of other bytes (a path from a Windows archive) would
// turn every other value beyond ASCII, the stored macro's degree sign among
// them, into other letters, more with each run.
std::string DecodeSettingsFile(std::string_view bytes);

}  // namespace plenvu

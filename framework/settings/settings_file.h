#pragma once

#include <string>

#include "framework/settings/props.h"

namespace plenvu {

// The settings file, shared by every copy of the program the user runs. A
// copy writes back only what it changed since it read the file, over what the
// file holds by then: a macro recorded in another copy that closed meanwhile
// stays. A missing key and an empty value read alike, so neither counts as a
// change of the other.
class SettingsFile {
 public:
  explicit SettingsFile(std::string path = {}) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }
  // Fills `store` from the file (empty when there is none) and remembers what it read.
  void Load(TProps& store);
  // Writes the keys `store` changed since it was loaded or last saved, whole
  // and atomically, and takes the other copies' keys into `store`. Throws
  // std::runtime_error (Polish message) when the file cannot be read or written.
  void Save(TProps& store);

 private:
  std::string path_;
  TProps read_;
};

// What a copy writes: `now` (the file as it is) with every key whose value in
// `mine` differs from the one in `read` (the file as the copy read it) set to
// the copy's value. Keys keep the file's order; new ones follow in the copy's.
TProps MergeSettings(const TProps& read, const TProps& mine, const TProps& now);

}  // namespace plenvu

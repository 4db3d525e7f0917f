#pragma once

#include <stdexcept>
#include <string>

namespace plenvu::vendor {

// Every failure the library reports; callers catch this one type.
class VendorError : public std::runtime_error {
 public:
  explicit VendorError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace plenvu::vendor

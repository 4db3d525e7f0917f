#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plenvu {

// The one error of image file input and output. what() is the text the user sees;
// caption() is the message box title when the error wants its own (the TIFF
// reader's English boxes), empty for the program's usual error caption.
class ImageFileError : public std::runtime_error {
 public:
  explicit ImageFileError(const std::string& message, std::string caption = {})
      : std::runtime_error(message), caption_(std::move(caption)) {}
  const std::string& caption() const { return caption_; }

 private:
  std::string caption_;
};

// A picture that could not be read for lack of memory. Its message names the
// file; a command that reads a picture on the way passes it on as
// std::bad_alloc, so that it ends with the state it found.
class ImageFileOutOfMemory : public ImageFileError {
 public:
  using ImageFileError::ImageFileError;
};

// Every decoder refuses pictures above this many pixels before allocating:
// a 1 GiB bitmap, far beyond any camera, and a header can claim 4 billion.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t(1) << 28;

}  // namespace plenvu

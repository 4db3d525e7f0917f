#include "editor/image_io/photo_preload.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace plenvu {

std::string AbsolutePhotoPath(const std::string& path) {
  std::error_code ec;
  return std::filesystem::absolute(path, ec).lexically_normal().string();
}

PhotoPreload::PhotoPreload(const std::string& path) {
  if (path.empty()) return;
  const std::string absolute = AbsolutePhotoPath(path);
  std::error_code ec;
  if (absolute.empty() || !std::filesystem::is_regular_file(absolute, ec)) return;
  try {
    thread_ = std::jthread([this, absolute](std::stop_token stop) { read_ = ReadAndDecodeImageFile(absolute, stop); });
    path_ = absolute;
  } catch (const std::system_error&) {
  }
}

PhotoPreload::~PhotoPreload() = default;

bool PhotoPreload::Holds(const std::string& absolutePath) const { return !path_.empty() && path_ == absolutePath; }

Bitmap32 PhotoPreload::Take(SourceExif& sourceExif) {
  if (thread_.joinable()) thread_.join();
  const std::string path = std::exchange(path_, {});
  return TakeImageFile(std::move(read_), path, sourceExif);
}

}  // namespace plenvu

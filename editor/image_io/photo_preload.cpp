#include "editor/image_io/photo_preload.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/resample.h"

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
    thread_ = std::jthread(
        [this, absolute](std::stop_token stop) { read_ = ReadAndDecodeImageFile(absolute, stop, &rows_); });
    path_ = absolute;
  } catch (const std::system_error&) {
  }
}

PhotoPreload::~PhotoPreload() = default;

bool PhotoPreload::Holds(const std::string& absolutePath) const { return !path_.empty() && path_ == absolutePath; }

std::optional<std::pair<int, int>> PhotoPreload::RowsSize() {
  if (path_.empty()) return std::nullopt;
  int count = rows_.count.load(std::memory_order_acquire);
  while (count == DecodedRows::kNotYet) count = rows_.WaitPast(count);
  if (count == DecodedRows::kNone) return std::nullopt;
  return std::pair(rows_.width, rows_.height);
}

namespace {

// Rows `from` to the end of `reduced`, the whole photo being decoded: by the
// calling thread and by helpers, each with working rows of its own, as the
// decoder's threads are done. A helper that cannot be had, or cannot get its
// working rows, leaves its share to the others.
void MakeRemainingRows(const DecodedRows& photo, const AreaAveragePart& scale, AreaAveragePart::Rows& working,
                       int from, Bitmap32& reduced, const std::stop_token& stop) {
  constexpr int kChunk = 16;
  constexpr int kMaxHelpers = 7;
  std::atomic<int> next{from};
  auto make = [&](AreaAveragePart::Rows& own) {
    while (!stop.stop_requested()) {
      const int first = next.fetch_add(kChunk);
      if (first >= reduced.Height()) return;
      for (int y = first; y < std::min(first + kChunk, reduced.Height()); ++y)
        scale.Make(photo.bits, y, own, reduced.Scanline(y));
    }
  };
  const int helpers = std::min({kMaxHelpers, int(std::thread::hardware_concurrency()) - 1,
                                (reduced.Height() - from) / (4 * kChunk)});
  std::vector<std::jthread> threads;
  try {
    threads.reserve(std::size_t(std::max(helpers, 0)));
    for (int i = 0; i < helpers; ++i)
      threads.emplace_back([&]() noexcept {
        try {
          AreaAveragePart::Rows own = scale.WorkingRows();
          make(own);
        } catch (...) {
        }
      });
  } catch (...) {
    // Fewer helpers.
  }
  make(working);
}

}  // namespace

void PhotoPreload::ReduceAlong(int width, int height) {
  if (follower_.joinable() || width <= 0 || height <= 0 || (width == rows_.width && height == rows_.height)) return;
  auto follow = [this, width, height](std::stop_token stop) noexcept {
    try {
      const AreaAveragePart scale(rows_.width, rows_.height, width, height, 0, 0, width, height);
      AreaAveragePart::Rows working = scale.WorkingRows();
      Bitmap32 reduced;
      reduced.SetSizeForOverwrite(width, height);
      int have = rows_.count.load(std::memory_order_acquire);
      for (int y = 0; y < height; ++y) {
        const int need = scale.SourceRowsFor(y);
        // Asked for every row, not only when the rows run out: the rows a
        // decoding in bands has not told of yet lie at its end, and this
        // thread, behind the bands, may never have to wait for them.
        if (have >= 0) have = rows_.count.load(std::memory_order_acquire);
        while (have >= 0 && have < need) have = rows_.WaitPast(have);
        if (have < 0 || stop.stop_requested()) return;
        // A decoding in bands tells of most rows at its end.
        if (have == rows_.height) {
          MakeRemainingRows(rows_, scale, working, y, reduced, stop);
          break;
        }
        scale.Make(rows_.bits, y, working, reduced.Scanline(y));
      }
      if (stop.stop_requested()) return;
      reduced_ = std::move(reduced);
    } catch (const std::bad_alloc&) {
      // The window makes it from the photo instead.
    }
  };
  try {
    follower_ = std::jthread(follow);
  } catch (const std::system_error&) {
  }
}

Bitmap32 PhotoPreload::TakeReduced() { return std::move(reduced_); }

Bitmap32 PhotoPreload::Take(SourceExif& sourceExif) {
  if (thread_.joinable()) thread_.join();
  // The follower reads the photo's rows: done before the photo is handed on.
  if (follower_.joinable()) follower_.join();
  const std::string path = std::exchange(path_, {});
  return TakeImageFile(std::move(read_), path, sourceExif);
}

}  // namespace plenvu

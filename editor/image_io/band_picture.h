#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/bitmap32.h"
#include "engine/uninitialised_allocator.h"

namespace plenvu {

// A picture an encoder reads row by row: whole, or made a band of rows at a
// time as the encoder comes to it, so that no full-size copy of it exists.
struct BandPicture {
  int width = 0, height = 0;
  const Bitmap32* whole = nullptr;  // set: the rows are read from it
  int bandRows = 0;
  // Writes rows y0..y0+count-1, one after another `width` pixels apart, to
  // `rows`. Called for the bands in order, on the thread that reads the
  // picture through a BandPipeline, or on its maker's thread (Produce).
  std::function<void(int y0, int count, Color32* rows)> produce;

  static BandPicture Of(const Bitmap32& b) { return {b.Width(), b.Height(), &b, 0, {}}; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// What a band's making threw, carried through a writer, which reports its
// own failures as its own: the caller gets the making's exception back from
// Rethrow.
struct BandMakingFailed {
  std::exception_ptr failure;
  [[noreturn]] void Rethrow() const { std::rethrow_exception(failure); }
};

// All of the picture in one bitmap.
Bitmap32 MakeWhole(const BandPicture& picture);

// Hands a BandPicture's rows to a reader on another thread while this one
// makes the next bands: a few bands are held at a time. Without a second
// thread (Produce is never called) the reader makes each band itself when it
// reaches it.
class BandPipeline {
 public:
  explicit BandPipeline(const BandPicture& picture);

  // The reader's side: row y, rows in order. Never throws: once the maker
  // failed or stopped, the rows read black, and the failure waits in
  // Rethrow.
  const Color32* Row(int y) noexcept;
  // The reader has read what it will: the maker stops.
  void ReaderDone() noexcept;
  // Rows from the top that Row gives without waiting: the picture's height
  // when it is whole or its making failed. A reader that finds rows made far
  // ahead of it is what holds the maker up.
  int RowsReady() noexcept;

  // Before a reader thread starts that a maker will feed: from then on the
  // reader waits for bands instead of making them.
  void MakerWillRun(bool yes) noexcept;
  // The maker's side, on the calling thread: every band, each as soon as a
  // place for it is free. Stops early when the reader is done. Never throws.
  void Produce() noexcept;
  // The first failure of a band's making, if any, as BandMakingFailed.
  void Rethrow() const;

 private:
  bool MakeBand(int band, Color32* into) noexcept;
  Color32* Slot(int band) { return slots_.data() + std::size_t(band % kSlots) * slotPixels_; }

  static constexpr int kSlots = 3;
  const BandPicture& picture_;
  const bool whole_;
  const int bandRows_, bands_;
  std::size_t slotPixels_ = 0;
  // Each band is made whole into its slot before it is read.
  std::vector<Color32, UninitialisedAllocator<Color32>> slots_;
  std::vector<Color32> black_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int made_ = 0;          // bands ready
  int readFrom_ = 0;      // the reader's band: the ones before it are free
  bool readerDone_ = false;
  bool producing_ = false;  // a maker thread runs Produce
  std::exception_ptr failure_;  // set: a band's making failed, and the rest read black
};

}  // namespace plenvu

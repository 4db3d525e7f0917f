/*
 * Turns a BandPicture into rows for a reader. MakeWhole fills one full bitmap band by band, while
 * BandPipeline hands out rows from kSlots rotating slots, filled either by the reader itself or by
 * a maker thread running Produce. Maker and reader share made_, readFrom_, readerDone_ and
 * failure_ under one mutex and wake each other through one condition variable. A band is made only
 * while it is fewer than kSlots bands past the reader's band, so a slot is reused only once its
 * old band has been left behind. The first failed band stores its exception; after that, rows read
 * black and Rethrow reports it.
 */
#include "editor/image_io/band_picture.h"

#include <algorithm>

namespace plenvu {

// A whole picture is copied as it is. Otherwise each band is produced from Scanline(y0) onward:
// height 10 with bandRows 4 gives bands at 0, 4 and 8 with counts 4, 4 and 2. A bandRows of 0 or
// less means one row per band.
Bitmap32 MakeWhole(const BandPicture& picture) {
  if (picture.whole) return *picture.whole;
  Bitmap32 whole;
  whole.SetSizeForOverwrite(picture.width, picture.height);
  const int step = std::max(1, picture.bandRows);
  // Any exception from produce is wrapped in BandMakingFailed, the type the pipeline's Rethrow
  // also throws, so callers catch both paths the same way.
  try {
    for (int y0 = 0; y0 < picture.height; y0 += step)
      picture.produce(y0, std::min(step, picture.height - y0), whole.Scanline(y0));
  } catch (...) {
    throw BandMakingFailed{std::current_exception()};
  }
  return whole;
}

// A whole picture counts as one band of height rows and allocates no slots. Otherwise the band
// count rounds up: height 10 with 4-row bands gives 3, and a height of 0 or less gives none.
BandPipeline::BandPipeline(const BandPicture& picture)
    : picture_(picture),
      whole_(picture.whole != nullptr),
      bandRows_(whole_ ? picture.height : std::max(1, picture.bandRows)),
      bands_(picture.height <= 0 ? 0 : (picture.height + bandRows_ - 1) / bandRows_) {
  if (whole_) return;
  slotPixels_ = std::size_t(bandRows_) * std::size_t(std::max(0, picture.width));
  slots_.resize(slotPixels_ * kSlots);
  // black_ has at least one pixel, so its data() is a real row even when width is 0.
  black_.assign(std::size_t(std::max(1, picture.width)), 0xFF000000u);
}

// Only the first failure is kept. Waiting readers are woken so that they stop waiting for a band
// that will never come.
bool BandPipeline::MakeBand(int band, Color32* into) noexcept {
  const int y0 = band * bandRows_;
  try {
    picture_.produce(y0, std::min(bandRows_, picture_.height - y0), into);
    return true;
  } catch (...) {
    std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
    changed_.notify_all();
    return false;
  }
}

const Color32* BandPipeline::Row(int y) noexcept {
  if (whole_) return picture_.whole->Scanline(y);
  const int band = y / bandRows_;
  std::unique_lock lock(mutex_);
  // Moving readFrom_ forward frees the earlier slots and wakes a maker that is waiting for room.
  if (band != readFrom_) {
    readFrom_ = band;  // the bands before it are read
    changed_.notify_all();
  }
  // The lock is dropped while produce runs, so a long band does not hold the mutex. If making
  // fails, the wait below returns at once on failure_.
  if (!producing_ && !failure_ && made_ <= band) {
    // No maker thread: this band is made here, in the one slot it needs.
    lock.unlock();
    const bool ok = MakeBand(band, Slot(band));
    lock.lock();
    if (ok) made_ = band + 1;
  }
  changed_.wait(lock, [&] { return failure_ || made_ > band; });
  if (failure_) return black_.data();
  return Slot(band) + std::size_t(y - band * bandRows_) * std::size_t(picture_.width);
}

void BandPipeline::ReaderDone() noexcept {
  std::lock_guard lock(mutex_);
  readerDone_ = true;
  changed_.notify_all();
}

// The count is capped at the height: 3 bands of 4 rows on a 10-row picture give 10, not 12.
int BandPipeline::RowsReady() noexcept {
  if (whole_) return picture_.height;
  std::lock_guard lock(mutex_);
  return failure_ ? picture_.height : std::min(picture_.height, made_ * bandRows_);
}

void BandPipeline::MakerWillRun(bool yes) noexcept {
  std::lock_guard lock(mutex_);
  producing_ = yes;
}

// With the reader on band 2 and kSlots at 3, bands 3 and 4 may be made, but band 5 waits because
// it would take band 2's slot. MakeBand runs outside the lock, so the reader can go on reading the
// other slots meanwhile.
void BandPipeline::Produce() noexcept {
  if (whole_) return;
  for (int band = 0; band < bands_; ++band) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return readerDone_ || failure_ || band - readFrom_ < kSlots; });
      if (readerDone_ || failure_) return;
    }
    if (!MakeBand(band, Slot(band))) return;
    std::lock_guard lock(mutex_);
    made_ = band + 1;
    changed_.notify_all();
  }
}

void BandPipeline::Rethrow() const {
  if (failure_) throw BandMakingFailed{failure_};
}

}  // namespace plenvu

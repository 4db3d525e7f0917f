#include "editor/image_io/jpeg_bands.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_libjpeg.h"
#include "editor/image_io/jpeg_markers.h"

namespace plenvu {

namespace {

// Below this many pixels a photo decodes on one thread: the decoders' headers
// and the threads' start would eat what the bands save.
constexpr std::int64_t kBandMinPixels = 2'000'000;
constexpr int kMaxBands = 8;
// Entropy decoding takes about 10 ns a byte of the file, the rest of the
// decoding about 3 ns an output pixel (libjpeg-turbo 2.1 on x86-64, 4:2:0 and
// 4:4:4 photos of 0.1 to 0.2 bytes a pixel): a byte costs what this many pixels do.
constexpr double kPixelsPerByte = 3.3;

struct BandPlan {
  int width = 0, height = 0;
  // Output rows per iMCU row: where jpeg_skip_scanlines skips whole rows of
  // blocks without decoding any of their pixels.
  int rowsPerIMCURow = 0;
  // The share of the decoding time that skipping a row costs, which only
  // entropy-decodes it.
  double skipShare = 0;
};

// Runs `use(cinfo, errors)` on a decoder of `data` set up as the decoding
// on one thread sets up its own, its header read; `failed` when libjpeg
// failed on the way. A libjpeg error longjmps over `use`, which holds nothing
// with a destructor; the decoder is destroyed here.
template <class Result, class Use>
Result WithHeaderRead(std::span<const std::uint8_t> data, int scaleDenominator, Result failed, Use&& use) {
  jpeg_decompress_struct cinfo;
  ErrorManager manager;
  InstallErrorManager(manager);
  cinfo.err = &manager.pub;
  MemorySource source;
  if (setjmp(manager.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return failed;
  }
  jpeg_create_decompress(&cinfo);
  InstallMemorySource(&cinfo, &source, data.data(), data.size());
  jpeg_read_header(&cinfo, TRUE);
  SetDecodeOutput(&cinfo, scaleDenominator);
  const Result result = use(cinfo, manager.pub);
  jpeg_destroy_decompress(&cinfo);
  return result;
}

// Whether the file is one for bands, read from its header: what the decoding
// on one thread would refuse before it makes the picture stays with it.
bool ReadBandPlan(const std::uint8_t* data, std::size_t size, int scaleDenominator, BandPlan* plan) {
  const auto read = [&](jpeg_decompress_struct& cinfo, const jpeg_error_mgr&) {
    const bool grey = cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // Chroma at a sampling of its own besides the luma's, which no camera
    // writes, is left to one thread: the bands are tested over whole chroma.
    const bool colour = cinfo.num_components == 3 && cinfo.jpeg_color_space == JCS_YCbCr &&
                        std::all_of(cinfo.comp_info + 1, cinfo.comp_info + 3, [](const jpeg_component_info& c) {
                          return c.h_samp_factor == 1 && c.v_samp_factor == 1;
                        });
    const bool taken = (grey || colour) && !cinfo.progressive_mode && !cinfo.arith_code &&
                       !jpeg_has_multiple_scans(&cinfo) &&
                       std::int64_t(cinfo.output_width) * cinfo.output_height <= kMaxImagePixels &&
                       DataCanHoldPicture(&cinfo, size);
    plan->width = int(cinfo.output_width);
    plan->height = int(cinfo.output_height);
    const double entropy = kPixelsPerByte * double(size);
    plan->skipShare = std::clamp(entropy / (entropy + double(plan->width) * plan->height), 0.1, 0.9);
#if JPEG_LIB_VERSION >= 70
    plan->rowsPerIMCURow = cinfo.max_v_samp_factor * cinfo.min_DCT_v_scaled_size;
#else
    plan->rowsPerIMCURow = cinfo.max_v_samp_factor * cinfo.min_DCT_scaled_size;
#endif
    return taken && plan->rowsPerIMCURow > 0;
  };
  return WithHeaderRead({data, size}, scaleDenominator, false, read);
}

int AutomaticBands(const BandPlan& plan) {
  if (std::int64_t(plan.width) * plan.height < kBandMinPixels) return 1;
  return int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(kMaxBands)));
}

// Where the bands start, at whole iMCU rows, followed by the height. Each band
// skips every row above it, so the lower bands are made shorter, for all of
// them to take about as long: with the first band `first` iMCU rows long, band
// i + 1 starts at s(i + 1) = s(i) * (1 - skipShare) + first. The last band's
// skipping, the entropy decoding of the whole file, is what no band count
// goes below.
std::vector<int> BandStarts(const BandPlan& plan, int bands) {
  const int units = (plan.height + plan.rowsPerIMCURow - 1) / plan.rowsPerIMCURow;
  bands = std::clamp(bands, 1, units);
  const double keep = 1 - plan.skipShare;
  const double first = double(units) * plan.skipShare / (1 - std::pow(keep, bands));
  std::vector<int> starts{0};
  double at = 0;
  for (int i = 1; i < bands; ++i) {
    at = at * keep + first;
    const int start = std::max(starts.back() + 1, int(std::nearbyint(at)));
    if (start >= units) break;
    starts.push_back(start);
  }
  for (int& start : starts) start *= plan.rowsPerIMCURow;
  starts.push_back(plan.height);
  return starts;
}

// The rows done from the top, told to the follower: a band's rows count once
// every band above it is done, and its last ones once it ended without a
// warning.
class BandProgress {
 public:
  BandProgress(const std::vector<int>& starts, DecodedRows* rows)
      : starts_(starts), through_(starts.begin(), starts.end() - 1), rows_(rows) {}

  // The rows of `band` above `through` are written.
  void Wrote(int band, int through) noexcept {
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      through_[std::size_t(band)] = through;
      std::size_t open = 0;
      while (open < through_.size() && through_[open] == starts_[open + 1]) ++open;
      const int done = open < through_.size() ? through_[open] : starts_.back();
      if (done > told_) {
        told_ = done;
        if (rows_) rows_->Publish(done);
      }
    } catch (...) {
      // Without the lock the rows are told at the end, if the bands succeed.
    }
  }
  // Once the bands are joined.
  int Told() const { return told_; }

 private:
  std::mutex mutex_;
  const std::vector<int> starts_;
  std::vector<int> through_;
  DecodedRows* rows_;
  int told_ = 0;
};

enum class BandEnd { kClean, kFailed, kStopped };

struct BandJob {
  std::span<const std::uint8_t> data;
  int scaleDenominator;
  int band, first, end;
  bool last;
  const std::stop_token* stop;
  const std::atomic<bool>* abandoned;
  BandProgress* progress;
  Bitmap32* picture;
};

// One band's decoder, set up as the decoding on one thread sets up its own.
// A band whose decoder warned at all after the header (which every decoder
// reads alike) is not clean: the decoding on one thread then takes the file.
BandEnd DecodeBand(const BandJob& job) {
  const auto decode = [&](jpeg_decompress_struct& cinfo, const jpeg_error_mgr& errors) {
    const long headerWarnings = errors.num_warnings;
    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != job.picture->Width() || int(cinfo.output_height) != job.picture->Height())
      return BandEnd::kFailed;
    if (job.first > 0) jpeg_skip_scanlines(&cinfo, JDIMENSION(job.first));
    if (int(cinfo.output_scanline) != job.first) return BandEnd::kFailed;
    while (int(cinfo.output_scanline) < job.end) {
      if (job.stop && job.stop->stop_requested()) return BandEnd::kStopped;
      if (job.abandoned->load(std::memory_order_relaxed)) return BandEnd::kFailed;
      JSAMPROW row = reinterpret_cast<JSAMPROW>(job.picture->Scanline(int(cinfo.output_scanline)));
      jpeg_read_scanlines(&cinfo, &row, 1);
      const int through = int(cinfo.output_scanline);
      if (through < job.end && through % kJpegRowStep == 0) job.progress->Wrote(job.band, through);
    }
    // The last band reads to the end of the file, as the decoding on one thread
    // does, so that it meets whatever that would meet there.
    if (job.last)
      jpeg_finish_decompress(&cinfo);
    else
      jpeg_abort_decompress(&cinfo);
    return errors.num_warnings != headerWarnings ? BandEnd::kFailed : BandEnd::kClean;
  };
  const BandEnd how = WithHeaderRead(job.data, job.scaleDenominator, BandEnd::kFailed, decode);
  if (how == BandEnd::kClean) job.progress->Wrote(job.band, job.end);
  return how;
}

}  // namespace

BandDecoding DecodeBands(std::span<const std::uint8_t> data, int scaleDenominator, int bands,
                         const std::stop_token* stop, DecodedRows* rows, Bitmap32* picture, int* keptRows) noexcept {
  *keptRows = -1;
  if (bands == 1) return BandDecoding::kNotTaken;
  if (bands == 0) {
    // A picture too small for bands is told by its frame header, without a
    // decoder's reading of it ahead of the one that decodes it.
    const std::optional<JpegFrameSize> frame = JpegFrameSizeOf(data);
    const auto scaled = [&](int side) { return std::int64_t((side + scaleDenominator - 1) / scaleDenominator); };
    if (frame && scaled(frame->width) * scaled(frame->height) < kBandMinPixels) return BandDecoding::kNotTaken;
  }
  BandPlan plan;
  if (!ReadBandPlan(data.data(), data.size(), scaleDenominator, &plan)) return BandDecoding::kNotTaken;
  if (bands == 0) bands = AutomaticBands(plan);
  // Declared before the threads, which end first.
  std::atomic<bool> abandoned{false};
  std::vector<int> starts;
  std::optional<BandProgress> progress;
  std::vector<BandEnd> ends;
  std::vector<std::jthread> threads;
  try {
    starts = BandStarts(plan, bands);
    if (starts.size() < 3) return BandDecoding::kNotTaken;
    progress.emplace(starts, rows);
    ends.assign(starts.size() - 1, BandEnd::kFailed);
    threads.reserve(ends.size() - 1);
    picture->SetSizeForOverwrite(plan.width, plan.height);
  } catch (...) {
    // Memory short: the decoding on one thread meets the shortage itself.
    return BandDecoding::kNotTaken;
  }
  if (rows) rows->Start(*picture);
  *keptRows = 0;
  const int count = int(ends.size());
  auto run = [&](int band) noexcept {
    const BandJob job{data,      scaleDenominator, band, starts[std::size_t(band)], starts[std::size_t(band) + 1],
                      band == count - 1, stop,     &abandoned, &*progress,      picture};
    try {
      ends[std::size_t(band)] = DecodeBand(job);
    } catch (...) {
      ends[std::size_t(band)] = BandEnd::kFailed;
    }
  };
  for (int band = 1; band < count; ++band) {
    try {
      threads.emplace_back(run, band);
    } catch (...) {
      abandoned = true;
      break;
    }
  }
  if (!abandoned) run(0);
  for (std::jthread& thread : threads) {
    try {
      thread.join();
    } catch (...) {
      // Joined by its destructor.
    }
  }
  threads.clear();
  *keptRows = progress->Told();
  if (std::find(ends.begin(), ends.end(), BandEnd::kStopped) != ends.end()) return BandDecoding::kStopped;
  if (std::any_of(ends.begin(), ends.end(), [](BandEnd e) { return e != BandEnd::kClean; }))
    return BandDecoding::kNotTaken;
  if (rows) rows->Publish(plan.height);
  return BandDecoding::kDone;
}

}  // namespace plenvu

#include "editor/image_io/jpeg_encode_bands.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_libjpeg.h"
#include "editor/image_io/jpeg_markers.h"

namespace plenvu {

static_assert(kJpegMessageSize == JMSG_LENGTH_MAX);

namespace {

// A group is this many MCU rows: the restart numbers run modulo 8, so each
// group's own markers are the ones the whole picture has in those rows.
constexpr int kMcuRowsPerGroup = 8;

// Below this many pixels a picture is encoded in one go: a thread's start
// and the restart markers would cost more than the threads save.
constexpr std::int64_t kMinGroupedPixels = 1'500'000;

// libjpeg's own text for `code`, as its encoder would report it.
void LibjpegMessage(int code, int parameter, char* message) {
  jpeg_error_mgr err;
  jpeg_std_error(&err);
  jpeg_common_struct common{};
  common.err = &err;
  err.msg_code = code;
  err.msg_parm.i[0] = parameter;
  (*err.format_message)(&common, message);
}

// The rows of a group with the save's settings; 0, with `message` set,
// when libjpeg refuses them.
int GroupRows(char* message) {
  int factor = 1;
  const bool ok = WithEncoder(
      [&](j_compress_ptr cinfo) {
        SetJpegSaveParameters(cinfo, 1, 1, kJpegSaveQuality, true);
        for (int c = 0; c < cinfo->num_components; ++c) factor = std::max(factor, cinfo->comp_info[c].v_samp_factor);
      },
      message);
  return ok ? kMcuRowsPerGroup * DCTSIZE * factor : 0;
}

// GroupRows, asked of libjpeg once: the settings never change.
int KnownGroupRows(char* message) {
  static std::atomic<int> known{0};
  int rows = known.load(std::memory_order_relaxed);
  if (rows == 0) {
    rows = GroupRows(message);
    known.store(rows, std::memory_order_relaxed);
  }
  return rows;
}

// Where a group's encoder reads its rows: in order from the pipeline, or
// `stride` pixels apart from `first`, the group's top row (in the whole
// picture, or in a copy of the group).
struct GroupSource {
  BandPipeline* pipeline;
  const Color32* first;
  std::size_t stride;
};

// Rows y0..y0+count-1 as a JPEG of their own, with a restart after every MCU
// row, to a buffer of malloc's that the caller frees, also after a failure.
bool EncodeGroup(const GroupSource& source, int width, int y0, int count, int quality, bool jfifHeader,
                 unsigned char** buffer, unsigned long* size, char* message) {
  return WithEncoder(
      [&](j_compress_ptr cinfo) {
        jpeg_mem_dest(cinfo, buffer, size);
        SetJpegSaveParameters(cinfo, width, count, quality, jfifHeader);
        cinfo->restart_in_rows = 1;
        jpeg_start_compress(cinfo, TRUE);
        while (cinfo->next_scanline < cinfo->image_height) {
          const int y = int(cinfo->next_scanline);
          const Color32* from =
              source.pipeline ? source.pipeline->Row(y0 + y) : source.first + std::size_t(y) * source.stride;
          // libjpeg's API takes non-const rows; it only reads them.
          JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<Color32*>(from));
          jpeg_write_scanlines(cinfo, &row, 1);
        }
        jpeg_finish_compress(cinfo);
      },
      message);
}

// Encodes the groups, on this thread and on workers it starts when they are
// needed, and writes them out in order.
class GroupEncoder {
 public:
  GroupEncoder(const BandPicture& picture, BandPipeline& rows, int quality, bool jfifHeader, int threads,
               int groupRows, const JpegByteSink& write)
      : picture_(picture),
        rows_(rows),
        quality_(quality),
        jfifHeader_(jfifHeader),
        maxWorkers_(std::max(0, threads - 1)),
        groupRows_(groupRows),
        groups_((picture.height + groupRows - 1) / groupRows),
        write_(write) {}
  ~GroupEncoder() {
    StopWorkers();
    for (Output& o : outputs_) std::free(o.bytes);
  }
  GroupEncoder(const GroupEncoder&) = delete;
  GroupEncoder& operator=(const GroupEncoder&) = delete;

  bool Run(char* message) noexcept;

 private:
  struct Output {
    unsigned char* bytes = nullptr;  // malloc's, from libjpeg
    unsigned long size = 0;
    bool done = false;
  };
  struct Worker {
    std::thread thread;
    std::vector<Color32> rows;  // its group's rows, copied out of the pipeline
    int group = -1;             // the group it encodes; -1 while idle
  };

  int RowsOf(int group) const { return std::min(groupRows_, picture_.height - group * groupRows_); }
  // A worker's rows: the whole picture's own, or the copy it was given.
  GroupSource SourceOf(int group, const std::vector<Color32>& copied) const {
    const std::size_t width = std::size_t(picture_.width);
    return {nullptr, picture_.whole ? picture_.whole->Scanline(group * groupRows_) : copied.data(), width};
  }
  bool HandsOff(int group);
  bool StartWorker();
  Worker* IdleWorker();
  // With the lock held: whether a group of a whole picture waits to be taken.
  bool GroupLeft() const { return picture_.whole && next_ < groups_ && failedGroup_ == INT_MAX; }
  int TakeGroup() noexcept;
  void EncodeWhole();
  void EncodeBands();
  bool CopyRows(Worker& worker, int group) noexcept;
  void Encode(int group, const GroupSource& source) noexcept;
  void Work(Worker& worker) noexcept;
  void Fail(int group, const char* message) noexcept;
  void FailOutOfMemory(int group) noexcept;
  bool Failed() noexcept;
  void WaitForWorkers() noexcept;
  void StopWorkers() noexcept;
  void WriteDone();
  bool Write(int group, Output& output);

  const BandPicture& picture_;
  BandPipeline& rows_;
  const int quality_;
  const bool jfifHeader_;
  const int maxWorkers_;
  const int groupRows_;
  const int groups_;
  const JpegByteSink& write_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Output> outputs_;
  std::vector<std::unique_ptr<Worker>> workers_;
  bool noMoreThreads_ = false;
  bool stopping_ = false;
  int next_ = 0;     // a whole picture's first group not taken
  int written_ = 0;  // groups written out
  int failedGroup_ = INT_MAX;
  char failure_[JMSG_LENGTH_MAX] = {};
};

// A group goes to a worker when a band past it waits made as this thread
// comes to it: then the encoder holds the maker up. A maker slower than the
// encoder keeps the processors for its own threads, which a worker would
// only slow.
bool GroupEncoder::HandsOff(int group) {
  if (group == groups_ - 1) return false;  // this thread would only wait for the others
  return rows_.RowsReady() >= std::min(picture_.height, (group + 1) * groupRows_ + std::max(1, picture_.bandRows));
}

// False when there is no room for another worker, or no thread or memory
// for one: then this thread encodes the groups a worker would have.
bool GroupEncoder::StartWorker() {
  if (noMoreThreads_ || int(workers_.size()) >= maxWorkers_) return false;
  try {
    auto worker = std::make_unique<Worker>();
    worker->thread = std::thread([this, w = worker.get()] { Work(*w); });
    workers_.push_back(std::move(worker));  // room reserved: never throws
  } catch (...) {
    noMoreThreads_ = true;
    return false;
  }
  return true;
}

// An idle worker, started if none is and there is room for one; null when
// none can be had.
GroupEncoder::Worker* GroupEncoder::IdleWorker() {
  {
    std::lock_guard lock(mutex_);
    for (const auto& w : workers_)
      if (w->group < 0) return w.get();
  }
  return StartWorker() ? workers_.back().get() : nullptr;
}

int GroupEncoder::TakeGroup() noexcept {
  std::lock_guard lock(mutex_);
  return GroupLeft() ? next_++ : -1;
}

// False, with nothing read, when there is no memory for the copy.
bool GroupEncoder::CopyRows(Worker& worker, int group) noexcept {
  const std::size_t width = std::size_t(picture_.width);
  try {
    worker.rows.resize(std::size_t(groupRows_) * width);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int y0 = group * groupRows_;
  for (int y = 0; y < RowsOf(group); ++y) std::copy_n(rows_.Row(y0 + y), width, worker.rows.data() + y * width);
  return true;
}

void GroupEncoder::Encode(int group, const GroupSource& source) noexcept {
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  const bool ok = EncodeGroup(source, picture_.width, group * groupRows_, RowsOf(group), quality_, jfifHeader_, &bytes,
                              &size, message);
  if (!ok) {
    std::free(bytes);
    Fail(group, message);
    return;
  }
  std::lock_guard lock(mutex_);
  outputs_[std::size_t(group)] = {bytes, size, true};
}

void GroupEncoder::Work(Worker& worker) noexcept {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return worker.group >= 0 || stopping_ || GroupLeft(); });
    if (worker.group < 0) {
      if (!GroupLeft()) return;
      worker.group = next_++;
    }
    const int group = worker.group;
    lock.unlock();
    Encode(group, SourceOf(group, worker.rows));
    lock.lock();
    worker.group = -1;
    changed_.notify_all();
  }
}

void GroupEncoder::FailOutOfMemory(int group) noexcept {
  char message[JMSG_LENGTH_MAX];
  LibjpegMessage(JERR_OUT_OF_MEMORY, 0, message);
  Fail(group, message);
}

// The first group's failure is the encoding's.
void GroupEncoder::Fail(int group, const char* message) noexcept {
  std::lock_guard lock(mutex_);
  if (group >= failedGroup_) return;
  failedGroup_ = group;
  std::snprintf(failure_, sizeof failure_, "%s", message);
}

bool GroupEncoder::Failed() noexcept {
  std::lock_guard lock(mutex_);
  return failedGroup_ != INT_MAX;
}

void GroupEncoder::WaitForWorkers() noexcept {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] {
    return std::all_of(workers_.begin(), workers_.end(), [](const auto& w) { return w->group < 0; });
  });
}

void GroupEncoder::StopWorkers() noexcept {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (const auto& w : workers_)
    if (w->thread.joinable()) w->thread.join();
}

// Writes the groups done from the first not yet written on, as far as they
// follow one another; nothing more once the encoding failed.
void GroupEncoder::WriteDone() {
  for (;;) {
    Output* output = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (written_ == groups_ || failedGroup_ != INT_MAX || !outputs_[std::size_t(written_)].done) return;
      output = &outputs_[std::size_t(written_)];
    }
    const bool ok = Write(written_, *output);
    std::free(output->bytes);
    output->bytes = nullptr;
    if (!ok) return;
    ++written_;
  }
}

// The first group is written with its headers, the frame's height made the
// picture's; every later one from the restart marker before its first row,
// which takes the place of the end of its scan header; only the last keeps
// its end of image.
bool GroupEncoder::Write(int group, Output& output) {
  const std::span<std::uint8_t> bytes(output.bytes, output.size);
  const std::vector<JpegSegment> segments = JpegHeaderSegments(bytes);
  const auto scan =
      std::find_if(segments.begin(), segments.end(), [](const JpegSegment& s) { return s.marker == 0xDA; });
  const auto frame =
      std::find_if(segments.begin(), segments.end(), [](const JpegSegment& s) { return IsJpegStartOfFrame(s.marker); });
  const std::size_t data = scan == segments.end() ? 0 : scan->at + scan->size;
  if (scan == segments.end() || frame == segments.end() || frame->payload.size() < 3 || data < 2 ||
      bytes.size() < data + 2 || bytes[bytes.size() - 2] != 0xFF || bytes[bytes.size() - 1] != JPEG_EOI) {
    Fail(group, "koder JPEG dał grupę wierszy bez danych obrazu");
    return false;
  }
  std::size_t from = data - 2;
  if (group == 0) {
    const std::size_t height = std::size_t(frame->payload.data() - bytes.data()) + 1;
    bytes[height] = std::uint8_t(picture_.height >> 8);
    bytes[height + 1] = std::uint8_t(picture_.height);
    from = 0;
  } else {
    bytes[from] = 0xFF;
    bytes[from + 1] = std::uint8_t(JPEG_RST0 + (kMcuRowsPerGroup - 1) % 8);
  }
  const std::size_t to = group == groups_ - 1 ? bytes.size() : bytes.size() - 2;
  if (!write_(bytes.subspan(from, to - from))) {
    FailOutOfMemory(group);
    return false;
  }
  return true;
}

// Every group of a whole picture waits: the workers start at once, and each
// thread takes the next group as it comes free.
void GroupEncoder::EncodeWhole() {
  while (int(workers_.size()) < groups_ - 1 && StartWorker()) {
  }
  for (int group; (group = TakeGroup()) >= 0;) {
    WriteDone();
    Encode(group, SourceOf(group, {}));
  }
}

// The rows are read here, in order: a group goes to a worker copied, or is
// encoded here as it is read.
void GroupEncoder::EncodeBands() {
  for (int group = 0; group < groups_ && !Failed(); ++group) {
    WriteDone();
    Worker* worker = HandsOff(group) ? IdleWorker() : nullptr;
    if (worker && CopyRows(*worker, group)) {
      {
        std::lock_guard lock(mutex_);
        worker->group = group;
      }
      changed_.notify_all();
    } else {
      Encode(group, GroupSource{&rows_, nullptr, 0});
    }
  }
}

bool GroupEncoder::Run(char* message) noexcept {
  try {
    outputs_.resize(std::size_t(groups_));
    workers_.reserve(std::size_t(maxWorkers_));
    if (picture_.whole)
      EncodeWhole();
    else
      EncodeBands();
  } catch (...) {
    FailOutOfMemory(written_);  // the bookkeeping's; what went to a worker is still waited for
  }
  rows_.ReaderDone();
  WaitForWorkers();
  try {
    WriteDone();
  } catch (...) {
    FailOutOfMemory(written_);
  }
  StopWorkers();
  if (Failed()) {
    std::strcpy(message, failure_);
    return false;
  }
  return true;
}

}  // namespace

void SetJpegSaveParameters(jpeg_compress_struct* cinfo, int width, int height, int quality, bool jfifHeader) {
  cinfo->image_width = JDIMENSION(width);
  cinfo->image_height = JDIMENSION(height);
  cinfo->input_components = 4;
  cinfo->in_color_space = kBitmapColourSpaceNoAlpha;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  cinfo->smoothing_factor = 0;
  cinfo->write_JFIF_header = jfifHeader ? TRUE : FALSE;
}

bool EncodesInGroups(int width, int height) {
  char message[JMSG_LENGTH_MAX];
  const int groupRows = KnownGroupRows(message);
  return groupRows > 0 && std::int64_t(width) * height >= kMinGroupedPixels && height > groupRows &&
         width <= JPEG_MAX_DIMENSION && height <= JPEG_MAX_DIMENSION;
}

int JpegGroupThreads() { return int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)); }

bool EncodeJpegInGroups(const BandPicture& picture, BandPipeline& rows, int quality, bool jfifHeader, int threads,
                        const JpegByteSink& write, char* message) noexcept {
  const int groupRows = KnownGroupRows(message);
  if (groupRows > 0 && picture.height > JPEG_MAX_DIMENSION)
    LibjpegMessage(JERR_IMAGE_TOO_BIG, JPEG_MAX_DIMENSION, message);
  if (groupRows == 0 || picture.height > JPEG_MAX_DIMENSION) {
    rows.ReaderDone();
    return false;
  }
  GroupEncoder encoder(picture, rows, quality, jfifHeader, threads, groupRows, write);
  return encoder.Run(message);
}

}  // namespace plenvu

#include "editor/image_io/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "editor/image_io/image_file_error.h"
#include "editor/image_io/jpeg_bands.h"
#include "editor/image_io/jpeg_encode_bands.h"
#include "editor/image_io/jpeg_libjpeg.h"

namespace plenvu {

namespace {

// Adobe writes CMYK inverted (0 = full ink) and marks it with its APP14 marker.
inline Color32 CmykToColour(unsigned c, unsigned m, unsigned y, unsigned k, bool inverted) {
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  return MakeColor32((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
}

// The encoder's output as it is written, in chunks that never move once
// added, for a decoder reading along on another thread.
class ByteStream {
 public:
  // False when memory ran out; no exception may cross libjpeg's C frames.
  bool TryAppend(const std::uint8_t* data, std::size_t size) noexcept {
    try {
      auto chunk = std::make_unique<std::vector<std::uint8_t>>(data, data + size);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        chunks_.push_back(std::move(chunk));
      }
      changed_.notify_one();
      return true;
    } catch (...) {
      return false;
    }
  }
  // No more chunks come: the encoder finished or failed.
  void Close() noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    changed_.notify_one();
  }
  // Chunk `index` once it is there; null when the stream closed before it.
  const std::vector<std::uint8_t>* WaitChunk(std::size_t index) noexcept {
    try {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return index < chunks_.size() || closed_; });
      return index < chunks_.size() ? chunks_[index].get() : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  std::vector<std::uint8_t> Joined() const {
    std::size_t size = 0;
    for (const auto& c : chunks_) size += c->size();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(size);
    for (const auto& c : chunks_) bytes.insert(bytes.end(), c->begin(), c->end());
    return bytes;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<std::vector<std::uint8_t>>> chunks_;
  bool closed_ = false;
};

// libjpeg destination that hands each full buffer to a ByteStream. Plain
// data: it lives beside the libjpeg object, which an error leaves by longjmp.
struct StreamDestination {
  jpeg_destination_mgr pub;
  ByteStream* stream;
  JOCTET buffer[64 * 1024];
};

void InstallStreamDestination(j_compress_ptr cinfo, StreamDestination* d) {
  d->pub.init_destination = [](j_compress_ptr c) {
    auto* self = reinterpret_cast<StreamDestination*>(c->dest);
    self->pub.next_output_byte = self->buffer;
    self->pub.free_in_buffer = sizeof self->buffer;
  };
  d->pub.empty_output_buffer = [](j_compress_ptr c) -> boolean {
    auto* self = reinterpret_cast<StreamDestination*>(c->dest);
    // The whole buffer, whatever next_output_byte says.
    if (!self->stream->TryAppend(self->buffer, sizeof self->buffer)) ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
    self->pub.next_output_byte = self->buffer;
    self->pub.free_in_buffer = sizeof self->buffer;
    return TRUE;
  };
  d->pub.term_destination = [](j_compress_ptr c) {
    auto* self = reinterpret_cast<StreamDestination*>(c->dest);
    if (!self->stream->TryAppend(self->buffer, sizeof self->buffer - self->pub.free_in_buffer))
      ERREXIT1(c, JERR_OUT_OF_MEMORY, 0);
  };
  cinfo->dest = &d->pub;
}

// libjpeg source that waits for a ByteStream's chunks. A stream that closes
// early reads as a file cut short, which the decoder refuses.
struct StreamSource {
  jpeg_source_mgr pub;
  ByteStream* stream;
  std::size_t nextChunk;
};

void InstallStreamSource(j_decompress_ptr cinfo, StreamSource* s, ByteStream* stream) {
  static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
  s->stream = stream;
  s->nextChunk = 0;
  s->pub.next_input_byte = nullptr;
  s->pub.bytes_in_buffer = 0;
  s->pub.init_source = [](j_decompress_ptr) {};
  s->pub.fill_input_buffer = [](j_decompress_ptr c) -> boolean {
    auto* self = reinterpret_cast<StreamSource*>(c->src);
    const std::vector<std::uint8_t>* chunk = self->stream->WaitChunk(self->nextChunk);
    while (chunk && chunk->empty()) chunk = self->stream->WaitChunk(++self->nextChunk);
    if (!chunk) {
      WARNMS(c, JWRN_JPEG_EOF);
      self->pub.next_input_byte = kEndOfImage;
      self->pub.bytes_in_buffer = sizeof kEndOfImage;
      return TRUE;
    }
    ++self->nextChunk;
    self->pub.next_input_byte = chunk->data();
    self->pub.bytes_in_buffer = chunk->size();
    return TRUE;
  };
  s->pub.skip_input_data = [](j_decompress_ptr c, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* src = c->src;
    while (std::size_t(count) > src->bytes_in_buffer) {
      count -= long(src->bytes_in_buffer);
      (*src->fill_input_buffer)(c);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= std::size_t(count);
  };
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = [](j_decompress_ptr) {};
  cinfo->src = &s->pub;
}

// Whether every scan of a multi-scan file arrived, for a file whose data ran
// out: a progressive file has every bit of every coefficient; a sequential one
// had a scan for each component (the safe reading when several shared one).
bool EveryScanArrived(j_decompress_ptr cinfo) {
  if (!cinfo->progressive_mode) return cinfo->input_scan_number >= cinfo->num_components;
  for (int c = 0; c < cinfo->num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (cinfo->coef_bits[c][k] != 0) return false;
  return true;
}

// Everything libjpeg touches lives here, with no object that has a destructor,
// so the longjmp of an error skips nothing. Reads `data` or, when `stream` is
// set, the stream. Returns false with `message` set, also when `stop` (may be
// null) is requested. Tells `rows` (may be null) of the rows written.
//
// `keptRows` -1 makes the picture here. Otherwise a decoding in bands that
// did not succeed made it and told `rows` of it and of its first `keptRows`
// rows, which a follower may be reading: they hold what this decoding would
// write there, and it decodes them again without writing them.
bool DecodeInto(const std::uint8_t* data, std::size_t size, ByteStream* stream, int scaleDenominator,
                const std::stop_token* stop, DecodedRows* rows, Bitmap32* picture, int keptRows, char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager manager;
  InstallErrorManager(manager);
  cinfo.err = &manager.pub;
  StreamSource streamSource;
  MemorySource memorySource;
  memorySource.endSupplied = false;
  auto endedEarly = [&] {
    manager.pub.msg_code = JWRN_JPEG_EOF;
    (*manager.pub.format_message)(reinterpret_cast<j_common_ptr>(&cinfo), message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  };
  auto stopped = [&] {
    std::snprintf(message, JMSG_LENGTH_MAX, "%s", kDecodingStopped);
    jpeg_destroy_decompress(&cinfo);
    return false;
  };
  if (setjmp(manager.jump)) {
    // Whatever went wrong once the data had run out, the file was cut short.
    if (*static_cast<volatile bool*>(&memorySource.endSupplied)) return endedEarly();
    std::strcpy(message, manager.message);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  if (stream)
    InstallStreamSource(&cinfo, &streamSource, stream);
  else
    InstallMemorySource(&cinfo, &memorySource, data, size);
  jpeg_read_header(&cinfo, TRUE);
  const bool cmyk = SetDecodeOutput(&cinfo, scaleDenominator);
  if (std::int64_t(cinfo.output_width) * cinfo.output_height > kMaxImagePixels) {
    std::snprintf(message, JMSG_LENGTH_MAX, "obraz %ux%u jest za duży", cinfo.output_width,
                  cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (!stream && !DataCanHoldPicture(&cinfo, size)) return endedEarly();
  // A file of several scans is read whole here.
  jpeg_start_decompress(&cinfo);
  if (memorySource.endSupplied && jpeg_has_multiple_scans(&cinfo) && !EveryScanArrived(&cinfo)) return endedEarly();
  if (keptRows < 0) {
    // The decoder writes every row.
    picture->SetSizeForOverwrite(int(cinfo.output_width), int(cinfo.output_height));
    if (rows) rows->Start(*picture);
  }
  const unsigned kept = unsigned(std::max(keptRows, 0));
  if (!cmyk) {
    JSAMPARRAY discard = kept ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                           cinfo.output_width * 4, 1)
                              : nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
      if (stop && stop->stop_requested()) return stopped();
      JSAMPROW row = cinfo.output_scanline < kept
                         ? discard[0]
                         : reinterpret_cast<JSAMPROW>(picture->Scanline(int(cinfo.output_scanline)));
      jpeg_read_scanlines(&cinfo, &row, 1);
      if (rows && cinfo.output_scanline % kJpegRowStep == 0 && cinfo.output_scanline > kept)
        rows->Publish(int(cinfo.output_scanline));
    }
  } else {
    const bool inverted = cinfo.saw_Adobe_marker;
    JSAMPARRAY inks =
        (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, cinfo.output_width * 4, 1);
    while (cinfo.output_scanline < cinfo.output_height) {
      if (stop && stop->stop_requested()) return stopped();
      Color32* out = picture->Scanline(int(cinfo.output_scanline));
      jpeg_read_scanlines(&cinfo, inks, 1);
      const JSAMPLE* in = inks[0];
      for (unsigned x = 0; x < cinfo.output_width; ++x, in += 4)
        out[x] = CmykToColour(in[0], in[1], in[2], in[3], inverted);
      if (rows && cinfo.output_scanline % kJpegRowStep == 0) rows->Publish(int(cinfo.output_scanline));
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (rows) rows->Publish(picture->Height());
  return true;
}

// Writes to `buffer` and `size` as jpeg_mem_dest does or, when `destination`
// is given, to its stream in chunks.
bool EncodeInto(const BandPicture& picture, BandPipeline& rows, int quality, bool jfifHeader, unsigned char** buffer,
                unsigned long* size, StreamDestination* destination, char* message) {
  const bool ok = WithEncoder(
      [&](j_compress_ptr cinfo) {
        if (destination)
          InstallStreamDestination(cinfo, destination);
        else
          jpeg_mem_dest(cinfo, buffer, size);
        SetJpegSaveParameters(cinfo, picture.width, picture.height, quality, jfifHeader);
        jpeg_start_compress(cinfo, TRUE);
        while (cinfo->next_scanline < cinfo->image_height) {
          // libjpeg's API takes non-const rows; it only reads them, into its
          // own buffers, before it asks for the next.
          JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<Color32*>(rows.Row(int(cinfo->next_scanline))));
          jpeg_write_scanlines(cinfo, &row, 1);
        }
        rows.ReaderDone();
        jpeg_finish_compress(cinfo);
      },
      message);
  // Done reading however it ended (a second call changes nothing).
  if (!ok) rows.ReaderDone();
  return ok;
}

}  // namespace

namespace {

int ValidScale(int scaleDenominator) {
  return scaleDenominator == 2 || scaleDenominator == 4 || scaleDenominator == 8 ? scaleDenominator : 1;
}

}  // namespace

void DecodedRows::Start(const Bitmap32& picture) noexcept {
  bits = picture.Bits();
  width = picture.Width();
  height = picture.Height();
  Publish(0);
}

void DecodedRows::Publish(int rows) noexcept {
  count.store(rows, std::memory_order_release);
  count.notify_all();
}

int DecodedRows::WaitPast(int seen) const noexcept {
  count.wait(seen, std::memory_order_acquire);
  return count.load(std::memory_order_acquire);
}

Bitmap32 DecodeJpeg(std::span<const std::uint8_t> data, int scaleDenominator, std::stop_token stop,
                    DecodedRows* rows) {
  return DecodeJpegInBands(data, scaleDenominator, 0, stop, rows);
}

Bitmap32 DecodeJpegInBands(std::span<const std::uint8_t> data, int scaleDenominator, int bands, std::stop_token stop,
                           DecodedRows* rows) {
  Bitmap32 picture;
  // No rows come from a decoding that fails, whatever it published before,
  // and the rows stay where a follower may still be reading them.
  struct NoRowsUnlessDone {
    DecodedRows* rows;
    Bitmap32& picture;
    bool done = false;
    ~NoRowsUnlessDone() {
      if (!rows || done) return;
      rows->kept = std::move(picture);
      rows->Publish(DecodedRows::kNone);
    }
  } told{rows, picture};
  if (data.empty()) throw ImageFileError("plik jest pusty");
  int keptRows = -1;
  switch (DecodeBands(data, ValidScale(scaleDenominator), bands, &stop, rows, &picture, &keptRows)) {
    case BandDecoding::kDone:
      told.done = true;
      return picture;
    case BandDecoding::kStopped:
      throw ImageFileError(kDecodingStopped);
    case BandDecoding::kNotTaken:
      break;
  }
  char message[JMSG_LENGTH_MAX] = {};
  if (!DecodeInto(data.data(), data.size(), nullptr, ValidScale(scaleDenominator), &stop, rows, &picture, keptRows,
                  message))
    throw ImageFileError(message);
  told.done = true;
  return picture;
}

namespace {

// encode() reads the picture through `rows`. A picture made in bands is made
// here, band after band, while encode() runs on a thread of its own and
// writes the bands made before; without that thread it makes each band
// itself. Throws what the making threw, once encode() is done.
template <class Encode>
bool EncodeWhileMaking(const BandPicture& picture, BandPipeline& rows, Encode&& encode) {
  if (picture.whole) return encode();
  bool ok = false;
  std::thread encoder;
  rows.MakerWillRun(true);
  try {
    encoder = std::thread([&]() noexcept { ok = encode(); });
  } catch (const std::system_error&) {
    rows.MakerWillRun(false);
    ok = encode();
    rows.Rethrow();
    return ok;
  }
  rows.Produce();
  encoder.join();
  rows.Rethrow();
  return ok;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap32& picture, int quality, bool jfifHeader) {
  return EncodeJpeg(BandPicture::Of(picture), quality, jfifHeader);
}

std::vector<std::uint8_t> EncodeJpeg(const BandPicture& picture, int quality, bool jfifHeader) {
  if (picture.Empty()) throw ImageFileError("pusty obraz");
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {};
  BandPipeline rows(picture);
  const bool grouped = EncodesInGroups(picture.width, picture.height);
  std::vector<std::uint8_t> bytes;
  const JpegByteSink append = [&](std::span<const std::uint8_t> part) noexcept {
    try {
      bytes.insert(bytes.end(), part.begin(), part.end());
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  };
  bool ok = false;
  try {
    ok = EncodeWhileMaking(picture, rows, [&] {
      if (grouped) return EncodeJpegInGroups(picture, rows, quality, jfifHeader, JpegGroupThreads(), append, message);
      return EncodeInto(picture, rows, quality, jfifHeader, &buffer, &size, nullptr, message);
    });
  } catch (...) {
    std::free(buffer);
    throw;
  }
  if (ok && !grouped) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) throw ImageFileError(message);
  return bytes;
}

EncodedJpeg EncodeJpegAndReduce(const Bitmap32& picture, int scaleDenominator, int quality) {
  return EncodeJpegAndReduce(BandPicture::Of(picture), scaleDenominator, quality);
}

EncodedJpeg EncodeJpegAndReduce(const BandPicture& picture, int scaleDenominator, int quality) {
  if (picture.Empty()) throw ImageFileError("pusty obraz");
  ByteStream stream;
  // On the heap: its buffer is larger than a stack should carry. Made before
  // the reader starts, so that nothing after that can throw before the join.
  auto destination = std::make_unique<StreamDestination>();
  destination->stream = &stream;
  const bool grouped = EncodesInGroups(picture.width, picture.height);
  const JpegByteSink append = [&](std::span<const std::uint8_t> part) {
    return stream.TryAppend(part.data(), part.size());
  };
  BandPipeline rows(picture);
  EncodedJpeg result;
  bool reduced = false;
  // The reader's own failures (memory) only leave the reduced picture out.
  auto read = [&]() noexcept {
    try {
      char message[JMSG_LENGTH_MAX] = {};
      reduced = DecodeInto(nullptr, 0, &stream, ValidScale(scaleDenominator), nullptr, nullptr, &result.reduced, -1,
                           message);
    } catch (...) {
      reduced = false;
    }
  };
  std::thread reader;
  try {
    reader = std::thread(read);
  } catch (const std::system_error&) {
    // No thread to be had: the encoding alone, the caller decodes afterwards.
  }
  char message[JMSG_LENGTH_MAX] = {};
  bool ok = false;
  std::exception_ptr makingFailed;
  try {
    ok = EncodeWhileMaking(picture, rows, [&] {
      if (grouped) return EncodeJpegInGroups(picture, rows, quality, true, JpegGroupThreads(), append, message);
      return EncodeInto(picture, rows, quality, true, nullptr, nullptr, destination.get(), message);
    });
  } catch (...) {
    makingFailed = std::current_exception();
  }
  stream.Close();
  if (reader.joinable()) reader.join();
  if (makingFailed) std::rethrow_exception(makingFailed);
  if (!ok) throw ImageFileError(message);
  if (!reduced) result.reduced = Bitmap32();
  result.bytes = stream.Joined();
  return result;
}

}  // namespace plenvu

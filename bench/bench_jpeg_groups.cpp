#include <benchmark/benchmark.h>

#include <algorithm>
#include <span>
#include <vector>

#include "bench/bench_photo.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/jpeg_encode_bands.h"

namespace plenvu {
namespace {

// The encoding in groups on one thread and on several, around the size from
// which saves are encoded so: a part of the photo, read whole.
void BM_EncodeJpegInGroups(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1)), threads = int(state.range(2));
  Bitmap32 part(width, height);
  for (int y = 0; y < height; ++y) std::copy_n(Photo24MP().Scanline(y), width, part.Scanline(y));
  const BandPicture picture = BandPicture::Of(part);
  std::vector<std::uint8_t> bytes;
  const JpegByteSink append = [&](std::span<const std::uint8_t> b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return true;
  };
  char message[kJpegMessageSize];
  for (auto _ : state) {
    bytes.clear();
    BandPipeline rows(picture);
    if (!EncodeJpegInGroups(picture, rows, kJpegSaveQuality, true, threads, append, message))
      state.SkipWithError(message);
  }
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_EncodeJpegInGroups)
    ->ArgsProduct({{1000}, {1000}, {1, 4}})
    ->ArgsProduct({{1500}, {1000}, {1, 4}})
    ->ArgsProduct({{2000}, {1500}, {1, 4}})
    ->ArgsProduct({{6000}, {4000}, {1, 2, 3, 4, 6}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace plenvu

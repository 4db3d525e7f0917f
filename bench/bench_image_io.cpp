/*
 * Times the photo file paths: JPEG decoding, whole and in bands, the start-up preload, loading,
 * encoding and saving with EXIF, a PNG encode and a TIFF round trip. Inputs come from the shared
 * 24-megapixel picture and its JPEG, and from Jpeg27MP, which enlarges the test photo. Benchmarks
 * that need a file write it to the temporary folder and remove it at the end.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "bench/bench_photo.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/photo_preload.h"
#include "editor/image_io/png_codec.h"
#include "editor/image_io/tiff_reader.h"
#include "editor/image_io/tiff_writer.h"

namespace plenvu {
namespace {

// Each file keeps a fixed name in the system's temporary folder, so repeated runs overwrite it
// rather than pile up.
std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_DecodeJpeg24MP(benchmark::State& state) {
  const auto& bytes = Jpeg24MP();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(bytes));
  // The MB counter shows the compressed input's size, in millions of bytes, beside the time.
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond);

// A real photo at 27 megapixels (6000x4500, 4:2:0, quality 92), as a camera
// gives it: tests/data/jolla.jpg enlarged bilinearly. Decoded in bands (0:
// as many as the machine gives) and on one thread (1), for the gain.
const std::vector<std::uint8_t>& Jpeg27MP() {
  // The enlarged JPEG is made once, on the first call, and shared by both benchmarks that use it.
  static const std::vector<std::uint8_t> bytes = [] {
    const Bitmap32 small = LoadImageFile(std::string(PLENVU_TEST_DATA) + "/jolla.jpg");
    constexpr int kWidth = 6000, kHeight = 4500;
    Bitmap32 large(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
      // This maps pixel centres. With a source 1000 rows high, row 100 maps to 100.5 * 1000 / 4500
      // - 0.5 = 21.83, which blends rows 21 and 22 with weight 0.83 on row 22. The top rows'
      // negative values are clamped to 0.
      const double sy = std::max(0.0, (y + 0.5) * small.Height() / kHeight - 0.5);
      // y1 stops at the last source row, so the bottom rows blend that row with itself; x1 does
      // the same at the right edge.
      const int y0 = std::min(int(sy), small.Height() - 1), y1 = std::min(y0 + 1, small.Height() - 1);
      const double fy = sy - y0;
      for (int x = 0; x < kWidth; ++x) {
        const double sx = std::max(0.0, (x + 0.5) * small.Width() / kWidth - 0.5);
        const int x0 = std::min(int(sx), small.Width() - 1), x1 = std::min(x0 + 1, small.Width() - 1);
        const double fx = sx - x0;
        // Each channel is blended across the two columns, then across the two rows, and rounded to
        // the nearest whole value.
        auto mix = [&](unsigned (*channel)(Color32)) {
          const double top = channel(small.Pixel(x0, y0)) * (1 - fx) + channel(small.Pixel(x1, y0)) * fx;
          const double bottom = channel(small.Pixel(x0, y1)) * (1 - fx) + channel(small.Pixel(x1, y1)) * fx;
          return unsigned(std::nearbyint(top * (1 - fy) + bottom * fy));
        };
        large.SetPixel(x, y, MakeColor32(mix(RedOf), mix(GreenOf), mix(BlueOf)));
      }
    }
    return EncodeJpeg(large, 92);
  }();
  return bytes;
}

void BM_DecodeJpeg27MP(benchmark::State& state) {
  const auto& bytes = Jpeg27MP();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpegInBands(bytes, 1, int(state.range(0))));
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg27MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Opening the 27-megapixel photo as the program does ahead of its window: the
// file read and decoded on a thread of its own, the preview reduced from its
// rows by another as they come.
void BM_PreloadJpeg27MP(benchmark::State& state) {
  const std::string path = TempPath("plenvu-bench-preload.jpg");
  {
    // The stream closes at the end of this block, so the whole file is written before the first
    // preload opens it.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(Jpeg27MP().data()), std::streamsize(Jpeg27MP().size()));
  }
  for (auto _ : state) {
    PhotoPreload preload(path);
    // When the size is known, the preview is reduced to 800 rows at the photo's aspect. For 6000 x
    // 4500 that is 6000 * 800 / 4500 = 1066 columns, since integer division drops the fraction.
    if (const auto size = preload.RowsSize()) preload.ReduceAlong(size->first * 800 / size->second, 800);
    SourceExif exif;
    // DoNotOptimize keeps the compiler from discarding the results taken in each pass.
    benchmark::DoNotOptimize(preload.Take(exif));
    benchmark::DoNotOptimize(preload.TakeReduced());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_PreloadJpeg27MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadImageFileJpeg24MP(benchmark::State& state) {
  const std::string path = TempPath("plenvu-bench-load.jpg");
  // The file is written once before the loop, so only loading is timed.
  SaveImageFile(path, Photo24MP());
  for (auto _ : state) benchmark::DoNotOptimize(LoadImageFile(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadImageFileJpeg24MP)->Unit(benchmark::kMillisecond);

void BM_EncodeJpeg24MP(benchmark::State& state) {
  const Bitmap32& photo = Photo24MP();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(photo));
}
BENCHMARK(BM_EncodeJpeg24MP)->Unit(benchmark::kMillisecond);

// What a save costs in full: encode, EXIF with a new thumbnail, write and rename.
void BM_SaveJpegWithExif24MP(benchmark::State& state) {
  const Bitmap32& photo = Photo24MP();
  // The source EXIF is read once from the test photo, and each pass saves with it and the same
  // settings.
  const SourceExif source = ReadSourceExif(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg");
  const ExifSettings settings{true, "Artist", "Copyright", "1.0"};
  const std::string path = TempPath("plenvu-bench-save.jpg");
  for (auto _ : state) SaveImageFile(path, photo, source, settings);
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveJpegWithExif24MP)->Unit(benchmark::kMillisecond);

// libjpeg-turbo's round trip alone (decode, then encode at quality 90): the
// yardstick for a full-resolution save.
void BM_JpegRoundTrip24MP(benchmark::State& state) {
  const auto& bytes = Jpeg24MP();
  for (auto _ : state) benchmark::DoNotOptimize(EncodeJpeg(DecodeJpeg(bytes)));
}
BENCHMARK(BM_JpegRoundTrip24MP)->Unit(benchmark::kMillisecond);

void BM_EncodePng24MP(benchmark::State& state) {
  const Bitmap32& photo = Photo24MP();
  std::size_t size = 0;
  for (auto _ : state) size = EncodePng(photo).size();
  // Only the last pass's size is reported; every pass encodes the same picture.
  state.counters["MB"] = double(size) / 1e6;
}
// PNG encoding is limited to two iterations.
BENCHMARK(BM_EncodePng24MP)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TiffWriteAndRead24MP(benchmark::State& state) {
  const Bitmap32& photo = Photo24MP();
  // The picture is encoded to TIFF and read back from the encoded result, with no file involved.
  for (auto _ : state) benchmark::DoNotOptimize(ReadTiff(EncodeTiff(photo)));
}
BENCHMARK(BM_TiffWriteAndRead24MP)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plenvu

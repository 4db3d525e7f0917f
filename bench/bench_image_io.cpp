#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_photo.h"
#include "editor/image_io/exif_carry.h"
#include "editor/image_io/image_files.h"
#include "editor/image_io/jpeg_codec.h"
#include "editor/image_io/png_codec.h"
#include "editor/image_io/tiff_reader.h"
#include "editor/image_io/tiff_writer.h"

namespace plenvu {
namespace {

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void BM_DecodeJpeg24MP(benchmark::State& state) {
  const auto& bytes = Jpeg24MP();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeJpeg(bytes));
  state.counters["MB"] = double(bytes.size()) / 1e6;
}
BENCHMARK(BM_DecodeJpeg24MP)->Unit(benchmark::kMillisecond);

void BM_LoadImageFileJpeg24MP(benchmark::State& state) {
  const std::string path = TempPath("plenvu-bench-load.jpg");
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
  state.counters["MB"] = double(size) / 1e6;
}
BENCHMARK(BM_EncodePng24MP)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TiffWriteAndRead24MP(benchmark::State& state) {
  const Bitmap32& photo = Photo24MP();
  for (auto _ : state) benchmark::DoNotOptimize(ReadTiff(EncodeTiff(photo)));
}
BENCHMARK(BM_TiffWriteAndRead24MP)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plenvu

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>

#include "editor/exif_carry.h"
#include "editor/image_files.h"
#include "editor/jpeg_codec.h"
#include "editor/png_codec.h"
#include "editor/tiff_reader.h"
#include "editor/tiff_writer.h"

namespace plenvu {
namespace {

constexpr int kWidth = 6000, kHeight = 4000;  // 24 megapixels

// A photo-like picture: a smooth sky over a textured landscape with sensor
// noise, so the codecs see realistic entropy rather than flat ramps.
const Bitmap32& Photo24MP() {
  static const Bitmap32 photo = [] {
    Bitmap32 p(kWidth, kHeight);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    const int horizon = kHeight * 2 / 5;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const float n = noise(rng);
        float r, g, b;
        if (y < horizon) {
          const float t = float(y) / float(horizon);
          r = 90 + 60 * t + n, g = 140 + 50 * t + n, b = 220 - 20 * t + n;
        } else {
          const float v = 60.0f * std::sin(float(x) * 0.05f) * std::cos(float(y) * 0.07f);
          r = 110 + v + n, g = 120 + 0.8f * v + n, b = 70 + 0.5f * v + n;
        }
        auto c = [](float f) { return unsigned(std::clamp(f, 0.0f, 255.0f)); };
        p.SetPixel(x, y, MakeColor32(c(r), c(g), c(b)));
      }
    return p;
  }();
  return photo;
}

const std::vector<std::uint8_t>& Jpeg24MP() {
  static const std::vector<std::uint8_t> bytes = EncodeJpeg(Photo24MP());
  return bytes;
}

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

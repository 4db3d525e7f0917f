#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_photo.h"
#include "bench/full_save.h"
#include "editor/image_io/image_files.h"

namespace plenvu {
namespace {

// The whole "Zapisz jako" of a 24-megapixel camera JPEG with the everyday
// corrections: decode, rotation, projection, brightness, contrast, saturation
// and gamma at full resolution, then JPEG with the EXIF carried over. Compare
// with BM_JpegRoundTrip24MP in the same run (target: at most twice as long).
void BM_FullResolutionSave24MP(benchmark::State& state) {
  const auto& jpeg = Jpeg24MP();
  const SourceExif source = ReadSourceExif(std::string(PLENVU_TEST_DATA) + "/DSCN0010.jpg");
  const ExifSettings settings{true, "Artist", "Copyright", "1.0"};
  const std::string path = (std::filesystem::temp_directory_path() / "plenvu-bench-full-save.jpg").string();
  Engine engine;
  TAdjustParams& p = engine.Params;
  p.RotationDeg = 2.5f;
  p.ProjectionX = 3;
  p.ProjectionY = -2;
  p.Brightness = 10;
  p.Contrast = 1.1f;
  p.Saturation = 1.2f;
  p.Gamma = 1.1f;
  for (auto _ : state) {
    const Bitmap32 full = DecodeJpeg(jpeg);
    FullSaveSetup setup(full);
    SaveImageFile(path, setup.Render(full, engine), source, settings);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_FullResolutionSave24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace plenvu

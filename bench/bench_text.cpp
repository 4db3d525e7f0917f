#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "framework/text/text_utils.h"

namespace plenvu {
namespace {

// A stored macro of a megabyte: every start replaces through it (the play
// button's hint, the settings' line ends).
const std::string& StoredMacro1MB() {
  static const std::string text = [] {
    std::string t;
    while (t.size() < (1 << 20)) t += "B=120;G=60;Setter_R=12.5;";
    return t;
  }();
  return text;
}

void BM_ReplaceAllStoredMacro1MB(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ReplaceAll(StoredMacro1MB(), ";", "\r\n"));
}
BENCHMARK(BM_ReplaceAllStoredMacro1MB)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllIgnoringCase1MB(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ReplaceAll(StoredMacro1MB(), "setter_", "S_", kReplaceAll | kIgnoreCase));
}
BENCHMARK(BM_ReplaceAllIgnoringCase1MB)->Unit(benchmark::kMillisecond);

// The safe writer on a file the size of a saved photo: unnamed temporary
// file, synced, linked and renamed over the old one.
void BM_StringToFile24MB(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "plenvu-bench-write.bin").string();
  const std::string bytes(24 << 20, 'x');
  for (auto _ : state) StringToFile(bytes, path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_StringToFile24MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plenvu

// The benchmarks' main: the OpenMP threads wait as the program's do, asleep.
// Spinning ones measure a busy machine's scheduler, not the code (the 800x600
// tone chain takes ten times as long with them).
#include <benchmark/benchmark.h>

#include "platform/system.h"

int main(int argc, char** argv) {
  plenvu::PreferPassiveThreads(argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

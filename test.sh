#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless: ./test.sh
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/common.sh"
install_missing
# Number formatting is tested under a locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL.utf8$'; then
  localedef -i pl_PL -f UTF-8 pl_PL.UTF-8 || true
fi
build "$ROOT/build"
export QT_QPA_PLATFORM=offscreen
cd "$ROOT/build"
ctest --output-on-failure -j"$(nproc)" --timeout 600

# The fuzz targets and the vendor library's tests under the address and undefined-behaviour sanitizers, in
# a clang build of their own; each target replays its seed corpus, so the fuzz build cannot rot unseen.
cmake -S "$ROOT" -B "$ROOT/build-fuzz" -DPLENVU_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build-fuzz" --target plenvu_fuzz_all -j"$(nproc)"
cd "$ROOT/build-fuzz"
ctest --output-on-failure -j"$(nproc)" --timeout 600

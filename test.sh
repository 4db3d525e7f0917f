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

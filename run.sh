#!/usr/bin/env bash
# Installs what is missing, builds and starts Plenvu: ./run.sh [photo]
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/common.sh"
install_missing
build "$ROOT/build"
exec "$ROOT/build/app/plenvu" "$@"

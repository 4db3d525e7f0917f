#!/usr/bin/env bash
# Installs what is missing, builds and starts Plenvu: ./run.sh [photo]
ROOT=$(cd "$(dirname "$0")" && pwd)
source "$ROOT/tools/common.sh"
install_missing
as_invoking_user "$ROOT/run.sh" "$@"
# Only the program: the tests and benchmarks are built by ./test.sh.
build "$ROOT/build" plenvu
exec "$ROOT/build/app/plenvu" "$@"

# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libexiv2-dev libssl-dev libxlsxwriter-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core qt6-translations-l10n locales xsltproc poppler-utils libtiff-tools python3 imagemagick
  clang libclang-rt-14-dev libomp-dev xvfb openbox libxcb1-dev libxcb-xtest0-dev libimage-exiftool-perl)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}" </dev/null
  fi
}

build() {
  local dir=$1
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail

PACKAGES=(build-essential cmake pkg-config qt6-base-dev libgl-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev
  libexiv2-dev libssl-dev libxlsxwriter-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core qt6-translations-l10n locales xsltproc poppler-utils libtiff-tools python3 imagemagick
  clang libclang-rt-14-dev libomp-dev xvfb openbox libxcb1-dev libxcb-xtest0-dev libimage-exiftool-perl
  acl attr libcap2-bin libjpeg-turbo-progs)

install_missing() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if ((EUID != 0)); then
    # Installing needs root once; afterwards both commands run as any user.
    echo "Brakuje pakietów: ${missing[*]}" >&2
    echo "Missing packages: ${missing[*]}" >&2
    echo "Run this command once as root or with sudo (sudo $0) to install them; after that it runs as you." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" </dev/null
}

# Under sudo the packages are installed as root, and the rest (build, run) is done as the user who asked,
# so the build folder and the program's settings stay the user's.
as_invoking_user() {
  if ((EUID == 0)) && [[ -n ${SUDO_USER:-} && $SUDO_USER != root ]]; then
    exec sudo -u "$SUDO_USER" -H --preserve-env=DISPLAY,WAYLAND_DISPLAY,XAUTHORITY,XDG_RUNTIME_DIR "$@"
  fi
}

# Configures the build folder and builds the given targets (all of them when none is given).
build() {
  local dir=$1
  shift
  if [[ -e $dir && ! -w $dir ]]; then
    echo "The build folder $dir is not writable by $(id -un): remove it, or run as its owner." >&2
    exit 1
  fi
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  if (($#)); then
    cmake --build "$dir" -j"$(nproc)" --target "$@"
  else
    cmake --build "$dir" -j"$(nproc)"
  fi
}

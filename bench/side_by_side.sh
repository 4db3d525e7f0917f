#!/usr/bin/env bash
# The 27-megapixel save measured side by side with what any save must pay
# (the libjpeg-turbo round trip, djpeg | cjpeg -quality 90) and with vips'
# rotation alone, in one run: paired rounds, back to back, medians.
#
#   bench/side_by_side.sh [BUILD_DIR] [ROUNDS]
#
# BASELINE=path/to/an/older/plenvu_render adds its plain, HDR and all-filter
# saves to every round, for before and after in one run.
#
# Installs libvips-tools and libjpeg-turbo-progs when missing. Ours is
# plenvu_render: "save" is its render and save (what the user waits for after
# "Zapisz jako"), "command" the whole process with the decoding and the
# window. Peak memory is the maximum resident set over the photo's pixels.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
ROUNDS=${2:-5}
# shellcheck source=../tools/common.sh
source "$ROOT/tools/common.sh"
install_missing libvips-tools libjpeg-turbo-progs

WORK=$(mktemp -d /tmp/plenvu-side-by-side-XXXXXX)
trap 'rm -rf "$WORK"' EXIT
PHOTO=$WORK/jolla27.jpg
convert "$ROOT/tests/data/jolla.jpg" -resize '6000x4500!' -quality 92 "$PHOTO"
PIXELS=$((6000 * 4500))
RENDER=$BUILD/bench/plenvu_render
export OMP_WAIT_POLICY=passive

PLAIN=(--rotate 3 --py 20 --brightness 10 --contrast 1.1 --saturation 1.2 --gamma 1.1)
declare -A ARGS=(
  [plain]="${PLAIN[*]}"
  [sharpening]="${PLAIN[*]} --set Setter_O=100"
  [detail]="${PLAIN[*]} --set Setter_Fg=60"
  [hdr]="${PLAIN[*]} --set SetterTH=255"
  [filters]="${PLAIN[*]} --set SetterTH=255 --set Setter_O=100 --set Setter_Fg=60 --set sbKowahar=T"
  [effects]="${PLAIN[*]} --set sbNiebo=T --set Setter_s1=100 --set Setter_S_v=150 --set Setter_SR=150"
)
NAMES=(roundtrip vips plain sharpening detail hdr filters effects)
if [[ -n ${BASELINE:-} ]]; then
  NAMES+=(plain@base hdr@base filters@base)
  ARGS[plain@base]=${ARGS[plain]} ARGS[hdr@base]=${ARGS[hdr]} ARGS[filters@base]=${ARGS[filters]}
fi

# name -> lines of "wall_seconds save_ms max_rss_kb cpu_seconds"; the processor
# time (user and system) of the whole command says what the work costs
# whatever else the machine runs.
for n in "${NAMES[@]}"; do : >"$WORK/$n"; done
run() {
  local name=$1 t=$WORK/time
  case $name in
    roundtrip) /usr/bin/time -f '%e %M %U %S' -o "$t" sh -c "djpeg '$PHOTO' | cjpeg -quality 90 >'$WORK/rt.jpg'"
               awk '{print $1, 0, $2, $3 + $4}' "$t" >>"$WORK/$name" ;;
    vips) /usr/bin/time -f '%e %M %U %S' -o "$t" vips rotate "$PHOTO" "$WORK/vips.jpg[Q=90]" 3
          awk '{print $1, 0, $2, $3 + $4}' "$t" >>"$WORK/$name" ;;
    *) local bin=$RENDER
       [[ $name == *@base ]] && bin=$BASELINE
       # shellcheck disable=SC2086
       local out; out=$(/usr/bin/time -f '%e %M %U %S' -o "$t" "$bin" "$PHOTO" "$WORK/ours.jpg" ${ARGS[$name]} 2>/dev/null)
       local ms; ms=$(sed -n 's/.*render and save \([0-9]*\) ms.*/\1/p' <<<"$out")
       awk -v ms="$ms" '{print $1, ms, $2, $3 + $4}' "$t" >>"$WORK/$name" ;;
  esac
}
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((r = 1; r <= ROUNDS; r++)); do
  for n in "${NAMES[@]}"; do run "$n"; done
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
col() { cut -d' ' -f"$2" "$WORK/$1" | median; }
rt=$(col roundtrip 1)
vips=$(col vips 1)
printf '%-14s %9s %9s %9s %9s\n' "" "command" "save" "cpu" "bytes/px"
for n in "${NAMES[@]}"; do
  printf '%-14s %7.0f ms %6.0f ms %7.2f s %9.1f\n' "$n" "$(awk "BEGIN {print $(col "$n" 1) * 1000}")" \
    "$(col "$n" 2)" "$(col "$n" 4)" "$(awk "BEGIN {print $(col "$n" 3) * 1024 / $PIXELS}")"
done
plain=$(col plain 2)
awk -v rt="$rt" -v vips="$vips" -v save="$plain" -v cmd="$(col plain 1)" -v hdr="$(col hdr 2)" \
    -v all="$(col filters 2)" -v mem="$(col plain 3)" -v fmem="$(col filters 3)" -v emem="$(col effects 3)" \
    -v px="$PIXELS" 'BEGIN {
  printf "save / round trip        %.2f   (goal at most 1.6; whole command %.2f)\n", save / 1000 / rt, cmd / rt
  printf "save / vips rotation     %.2f   (goal below 1; whole command %.2f)\n", save / 1000 / vips, cmd / vips
  printf "plain save memory        %.1f bytes per pixel (goal at most 10)\n", mem * 1024 / px
  printf "HDR save / plain save    %.2f   (goal at most 2.5)\n", hdr / save
  printf "all filters / plain save %.2f   (goal at most 4)\n", all / save
  printf "all filters memory       %.1f bytes per pixel (goal at most 16)\n", fmem * 1024 / px
  printf "sky and effects memory   %.1f bytes per pixel (goal at most 16)\n", emem * 1024 / px
}'
"$BUILD/bench/plenvu_feel" --only "macro replay" 2>/dev/null | grep -E "^macro|load" || true

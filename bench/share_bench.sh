#!/usr/bin/env bash
# What sharing a game costs:
# - the links of games recorded at a busy player's rate, of 1, 5 and 20
#   minutes of play, beside their key scripts' sizes (gridfall_share_bench);
# - a headless replay into an .mp4, beside the ffmpeg command encoding the
#   very same frames, given to it raw (YUV 4:2:0 at 1440 x 1080, made by
#   gridfall_share_bench frames) with the same encoder and settings (x264's
#   veryfast preset at CRF 20, eight threads, a key frame each two seconds,
#   fragmented MP4): the first 600 frames of the one-minute game, RUNS times
#   each in turn, and the median of the ratios of each pair;
# - the video of the whole one-minute game, RUNS times, its median.
# Each time is the wall-clock time of the whole process (/usr/bin/time).
#
# usage: bench/share_bench.sh [BUILD]
#   BUILD defaults to build/release, built with -DGRIDFALL_BENCH=ON. The raw
#   frames take about 2 GB, in /dev/shm when it is there. RUNS=5 by default.
# Needs ffmpeg and ffprobe.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/release}
runs=${RUNS:-5}
work=$(mktemp -d)
shm=$work
[ -d /dev/shm ] && shm=$(mktemp -d /dev/shm/gridfall-share.XXXXXX)
trap 'rm -rf "$work" "$shm"' EXIT

echo "Links of recorded games:"
"$build/gridfall_share_bench" games "$work"

sed 's/^end .*/end 600/' "$work/game-1.keys" >"$work/cut.keys"
"$build/gridfall_share_bench" frames "$work/cut.keys" >"$shm/frames.yuv"

ours=("$build/gridfall" --host headless --no-config --replay "$work/cut.keys" --video "$work/ours.mp4")
theirs=(ffmpeg -v error -y -f rawvideo -pix_fmt yuv420p -s 1440x1080 -r 60 -i "$shm/frames.yuv"
  -c:v libx264 -preset veryfast -crf 20 -threads 8 -g 120
  -movflags frag_keyframe+empty_moov+default_base_moof "$work/theirs.mp4")
whole=("$build/gridfall" --host headless --no-config --replay "$work/game-1.keys" --video "$work/game.mp4")

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -n 1; }
median() { sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
frames() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }

seconds "${ours[@]}" >/dev/null
seconds "${theirs[@]}" >/dev/null
[ "$(frames "$work/ours.mp4")" = "$(frames "$work/theirs.mp4")" ] ||
  { echo "the two videos have different frames" >&2; exit 1; }
ratios=() ours_s=() theirs_s=()
for _ in $(seq "$runs"); do
  a=$(seconds "${ours[@]}")
  b=$(seconds "${theirs[@]}")
  ours_s+=("$a") theirs_s+=("$b")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.3f", a / b}')")
done
echo
echo "The first 600 frames of the one-minute game ($(frames "$work/ours.mp4") video frames), $runs runs:"
echo "  headless replay into .mp4: $(printf '%s\n' "${ours_s[@]}" | median) s"
echo "  ffmpeg, the same frames raw: $(printf '%s\n' "${theirs_s[@]}" | median) s"
echo "  ratio (median of the pairs): $(printf '%s\n' "${ratios[@]}" | median)"

whole_s=()
for _ in $(seq "$runs"); do whole_s+=("$(seconds "${whole[@]}")"); done
echo
echo "The video of the one-minute game ($(frames "$work/game.mp4") video frames), $runs runs:"
echo "  $(printf '%s\n' "${whole_s[@]}" | median) s"

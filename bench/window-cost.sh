#!/usr/bin/env bash
# What the window costs the machine, under an X server of its own (Xvfb):
# - start-up: from the program's start to its first picture on the screen
#   (the title's magenta seen in the X server's frame buffer), and the whole
#   warm ./play on top of it;
# - processor time (a share of one core) and resident memory at the title
#   screen, in play at speed 2 with the ship standing, and in play with the
#   ship, the crosshair, the beam, torpedoes and the shield going, each for
#   SECONDS after a settling time, with the threads the process has; and
#   that play again in the scale mode crt, beside sharp at the same window
#   size (the default, 960 x 720), with crt's share as a multiple of sharp's;
# - beside them, what DOSBox takes under an X server for a small CGA program
#   that only waits for a key and one that only loops, when the DOSBox
#   baseline's measure.sh is there (it installs DOSBox): DOSBOX_BASELINE, or
#   shared/dosbox-baseline next to the checkout or to its worktrees' folder;
#   and then each of the program's figures as a share of DOSBox's;
# - beside them too, the floor: gridfall_x_floor (bench/x_floor.cpp), the
#   least an X client does to show what the window shows in play (a hundred
#   small figures moving at 60 frames a second, one wake and one request a
#   frame), built in build/release when it is not there yet; each figure in
#   play as a multiple of it.
#
# usage: bench/window-cost.sh [PROGRAM [BASELINE_PROGRAM]]
#   PROGRAM defaults to build/play/gridfall (or build/release/gridfall); a
#   BASELINE_PROGRAM (an older build, say) is measured the same way, beside
#   it. SECONDS_EACH=10 by default. The X server is on GRIDFALL_BENCH_DISPLAY
#   (":N") when it is set, else on a display it finds free. The game runs
#   with --no-config: the player's settings are neither read nor changed.
# Needs Xvfb, xdotool and python3.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
default_program=$here/build/play/gridfall
[ -x "$default_program" ] || default_program=$here/build/release/gridfall
program=${1:-$default_program}
baseline=${2:-}
seconds=${SECONDS_EACH:-10}
work=$(mktemp -d -t gridfall-window-cost.XXXXXX)
trap 'kill "$xpid" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb ${GRIDFALL_BENCH_DISPLAY:+"$GRIDFALL_BENCH_DISPLAY"} -displayfd 4 -nolisten tcp -noreset \
  -screen 0 1280x1024x24 -fbdir "$work" 4>"$work/display" >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 1000); do
  { [ -s "$work/display" ] || ! kill -0 "$xpid" 2>/dev/null; } && break
  sleep 0.02
done
if ! [ -s "$work/display" ]; then
  echo "window-cost: Xvfb did not start${GRIDFALL_BENCH_DISPLAY:+ on $GRIDFALL_BENCH_DISPLAY}" >&2
  exit 1
fi
export DISPLAY=":$(head -1 "$work/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER

# Milliseconds from the start of a command to the title's first magenta pixel
# on the screen.
first_picture() { # command...
  python3 - "$work/Xvfb_screen0" "$@" <<'EOF'
import mmap, struct, subprocess, sys, time
fb = open(sys.argv[1], 'rb')
m = mmap.mmap(fb.fileno(), 0, access=mmap.ACCESS_READ)
h = struct.unpack('>25I', m[:100])
start = h[0] + h[19] * 12
line, height = h[12], h[5]
magenta = bytes((0xFF, 0x55, 0xFF))[::-1]  # stored as B, G, R
t0 = time.monotonic()
game = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
seen = None
while time.monotonic() - t0 < 10:
    rows = m[start:start + line * height]
    if magenta in rows:
        seen = time.monotonic()
        break
game.terminate()
game.wait()
print('%.0f' % ((seen - t0) * 1000) if seen else 'none')
EOF
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# "cpu% rss_mb threads" of process PID over SECONDS: the time on a processor
# of all its threads, in nanoseconds.
cost() { # pid seconds
  local a b
  ran() { cat /proc/"$1"/task/*/schedstat | awk '{n += $1} END {printf "%d", n}'; }
  a=$(ran "$1")
  sleep "$2"
  b=$(ran "$1")
  awk -v a="$a" -v b="$b" -v s="$2" \
    -v r="$(awk '/VmRSS/{print $2}' "/proc/$1/status")" \
    -v n="$(awk '/Threads/{print $2}' "/proc/$1/status")" \
    'BEGIN {printf "%.2f%% of a core, %.1f MB resident, %d threads", (b-a)/1e7/s, r/1024, n}'
}

standing="$work/standing.keys"
printf 'at 0 key space\nat 0 key 2\nend 100000\n' >"$standing"
playing="$work/playing.keys"
{
  printf 'at 0 key space\nat 0 key 2\n'
  for f in $(seq 10 60 100000); do
    printf 'at %d key left\nat %d key j\nat %d key up\nat %d key space\n' $f $((f + 10)) $((f + 20)) $((f + 25))
    printf 'at %d key s\nat %d key right\nat %d key k\nat %d key up\nat %d key s\n' \
      $((f + 30)) $((f + 35)) $((f + 40)) $((f + 50)) $((f + 55))
  done
} >"$playing"

measure() { # name program
  local name=$1 exe=$2 times=() pid
  echo "== $name ($exe)"
  for _ in 1 2 3 4 5 6 7; do times+=("$(first_picture "$exe" --no-config --host window)"); done
  echo "first picture: median $(printf '%s\n' "${times[@]}" | median) ms of ${times[*]}"
  "$exe" --no-config --host window >/dev/null 2>&1 &
  pid=$!
  sleep 2
  echo "title screen: $(cost $pid "$seconds")"
  kill $pid
  wait $pid 2>/dev/null || true
  # A build without crt (an older baseline) plays in sharp only.
  local phases="standing playing"
  if "$exe" --help | grep -q crt; then phases+=" playing-crt"; fi
  for phase in $phases; do
    local keys=$standing mode=sharp
    [ $phase != standing ] && keys=$playing
    [ $phase = playing-crt ] && mode=crt
    "$exe" --host window --no-config --scale-mode $mode --replay "$keys" >/dev/null 2>&1 &
    pid=$!
    sleep 3
    local said
    said=$(cost $pid "$seconds")
    echo "speed 2, $phase: $said"
    echo "$name $phase ${said%%%*}" >>"$work/shares"
    kill $pid
    wait $pid 2>/dev/null || true
  done
  awk -v n="$name" '$1 == n && $2 == "playing" {s = $3} $1 == n && $2 == "playing-crt" {c = $3}
    END {if (s > 0) printf "speed 2, playing: crt takes %.2f x the processor time of sharp\n", c / s}' \
    "$work/shares"
}

measure "gridfall" "$program"
if [ -n "$baseline" ]; then measure "baseline" "$baseline"; fi

floor=$here/build/release/gridfall_x_floor
if [ ! -x "$floor" ] && [ -f "$here/build/release/CMakeCache.txt" ]; then
  cmake --build "$here/build/release" --target gridfall_x_floor >/dev/null 2>&1 || true
fi
if [ -x "$floor" ]; then
  "$floor" >/dev/null 2>&1 &
  pid=$!
  sleep 3
  said=$(cost $pid "$seconds")
  kill $pid
  wait $pid 2>/dev/null || true
  echo "== the floor ($floor): $said"
  floor_share=${said%%%*}
else
  echo "== the floor not measured: no build/release/gridfall_x_floor (configure build/release with -DGRIDFALL_BENCH=ON)"
  floor_share=""
fi

# The warm ./play against the program alone, on a run that ends as soon as
# the title screen asks for a key (an empty key script).
if [ -x "$here/play" ] && [ "$program" = "$here/build/play/gridfall" ]; then
  : >"$work/empty.keys"
  "$here/play" --no-config --host headless --replay "$work/empty.keys" >/dev/null 2>&1 || true
  t_play=() t_exe=()
  for _ in 1 2 3 4 5 6 7; do
    s=$(date +%s%N)
    "$here/play" --no-config --host window --replay "$work/empty.keys" >/dev/null 2>&1 || true
    m=$(date +%s%N)
    "$program" --no-config --host window --replay "$work/empty.keys" >/dev/null 2>&1 || true
    e=$(date +%s%N)
    t_play+=($(((m - s) / 1000000)))
    t_exe+=($(((e - m) / 1000000)))
  done
  echo "== start and end at once: ./play $(printf '%s\n' "${t_play[@]}" | median) ms," \
    "the program alone $(printf '%s\n' "${t_exe[@]}" | median) ms (medians of 7)"
fi

dosbox_measure=""
for folder in "${DOSBOX_BASELINE:-}" "$here/../shared/dosbox-baseline" \
  "$here/../../shared/dosbox-baseline"; do
  if [ -n "$folder" ] && [ -f "$folder/measure.sh" ]; then
    dosbox_measure=$folder/measure.sh
    break
  fi
done
if [ -n "$dosbox_measure" ]; then
  echo "== DOSBox, beside it ($dosbox_measure)"
  bash "$dosbox_measure" 97 | tee "$work/dosbox" || echo "DOSBox could not be measured here"
  busy=$(sed -n 's/^dosbox busy:.* \([0-9.]*\)% CPU.*/\1/p' "$work/dosbox")
  if [ -n "$busy" ]; then
    echo "== in play at speed 2, as a share of DOSBox's busy loop (${busy}% of a core)"
    awk -v busy="$busy" '{printf "%s, %s: %.2f\n", $1, $2, $3 / busy}' "$work/shares"
    [ -n "$floor_share" ] && awk -v busy="$busy" -v f="$floor_share" \
      'BEGIN {printf "the floor: %.2f\n", f / busy}'
  fi
else
  echo "== DOSBox not measured: no dosbox-baseline/measure.sh (set DOSBOX_BASELINE)"
fi
if [ -n "$floor_share" ]; then
  echo "== in play at speed 2, as a multiple of the floor (${floor_share}% of a core)"
  awk -v f="$floor_share" '{printf "%s, %s: %.2f\n", $1, $2, $3 / f}' "$work/shares"
fi

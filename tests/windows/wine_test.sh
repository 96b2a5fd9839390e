#!/usr/bin/env bash
# The Windows program under Wine, beside the Linux build:
# - a wrong option prints what the Linux build prints, status 2, and a host
#   that the build has not is named so;
# - every golden key script replays to a trace and shots byte for byte the
#   Linux build's;
# - the window opens on an X server of its own (Xvfb), plays the keys that
#   xdotool types, and its recording replays headless to its own trace, in
#   either build; its settings and F12's picture land in %APPDATA%\Gridfall
#   and in the Pictures folder's Gridfall inside the Wine prefix.
# Wine runs in a prefix of its own in the work folder, its user folders real
# folders there (not Wine's links to the home folder). Every wait is bounded.
#
#   wine_test.sh LINUX_GRIDFALL WINDOWS_GRIDFALL_EXE GOLDEN_SCRIPTS_TOOL WORK_FOLDER
set -uo pipefail
. "$(dirname "$0")/../../tools/windows.sh"
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
linux=$(absolute "$1") windows=$(absolute "$2") golden_tool=$(absolute "$3") work=$4
mkdir -p "$work"
work=$(cd "$work" && pwd)
passed=0 failed=0

pass() { passed=$((passed + 1)); echo "ok: $1"; }
fail() { failed=$((failed + 1)); echo "FAILED: $1" >&2; }

export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Neither Wine nor the game reads or writes the home folder of whoever runs it.
export HOME="$work/home"
mkdir -p "$HOME"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
users="$WINEPREFIX/drive_c/users/$(id -un)"

# The prefix, made once; no installer dialog waits (mscoree, mshtml).
if [ ! -f "$WINEPREFIX/.gridfall-ready" ]; then
  rm -rf "$WINEPREFIX"
  if ! DISPLAY= timeout 120 wineboot -i >"$work/wineboot.log" 2>&1 ||
     ! timeout 60 wineserver -w; then
    cat "$work/wineboot.log" >&2
    echo "wine_test: Wine could not make its prefix (log: $work/wineboot.log)" >&2
    exit 1
  fi
  for link in "$users"/*; do
    [ -L "$link" ] && rm "$link" && mkdir "$link"
  done
  touch "$WINEPREFIX/.gridfall-ready"
fi
appdata="$users/AppData/Roaming/Gridfall"
pictures="$users/Pictures/Gridfall"

# An X server of its own, for every run under Wine: Wine's desktop process,
# which its first run starts, shows the windows of the later ones.
xvfb=""
stop_all() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wine_server_end
}
trap stop_all EXIT
rm -f "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
wine_display=""
[ -s "$work/display" ] && wine_display=":$(cat "$work/display")"

# Runs the Windows program under Wine in the work folder, 60 s at most.
on_wine() { (cd "$work" && DISPLAY="$wine_display" timeout 60 wine "$windows" "$@"); }
on_linux() { (cd "$work" && timeout 60 "$linux" "$@"); }

# A wrong option, and a host that this build has not.
on_linux --no-such-option >"$work/linux.out" 2>"$work/linux.err"
linux_status=$?
on_wine --no-such-option >"$work/wine.out" 2>"$work/wine.crlf"
wine_status=$?
# Windows ends a line of text with CR LF.
tr -d '\r' <"$work/wine.crlf" >"$work/wine.err"
if [ $wine_status -eq 2 ] && [ $linux_status -eq 2 ] && cmp -s "$work/linux.err" "$work/wine.err" &&
   [ ! -s "$work/wine.out" ] && [ "$(head -n 1 "$work/wine.err")" = "gridfall: unknown option '--no-such-option'" ]; then
  pass "a wrong option: one line and the hint, status 2, as on Linux"
else
  fail "a wrong option: status $wine_status, said: $(cat "$work/wine.err")"
fi
on_wine --host terminal >/dev/null 2>"$work/wine.crlf"
wine_status=$?
tr -d '\r' <"$work/wine.crlf" >"$work/wine.err"
if [ $wine_status -eq 1 ] && [ "$(cat "$work/wine.err")" = "gridfall: this build has no terminal host" ] &&
   ! on_wine --help | grep -q terminal; then
  pass "the terminal host: not in this build, nor in --help"
else
  fail "the terminal host: status $wine_status, said: $(cat "$work/wine.err")"
fi

# The golden scripts, replayed by both; shots on the title, the speed screen,
# and at frames in play.
mkdir -p "$work/golden"
rm -f "$work"/golden/*
"$golden_tool" "$work/golden" || { fail "the golden scripts could not be written"; }
for script in "$work"/golden/*.keys; do
  name=$(basename "$script" .keys)
  for side in linux wine; do
    "on_$side" --host headless --no-config --replay "golden/$name.keys" \
      --trace "golden/$name.$side.jsonl" --shot "wait:1=golden/$name.$side.w1.png" \
      --shot "wait:2=golden/$name.$side.w2.png" --shot "frame:900=golden/$name.$side.f900.png" \
      --shot "frame:1900=golden/$name.$side.f1900.png" 2>"$work/golden/$name.$side.err"
    echo $? >"$work/golden/$name.$side.status"
  done
  same=yes
  for part in status jsonl w1.png w2.png f900.png f1900.png; do
    [ -s "$work/golden/$name.linux.$part" ] || same="no $part from Linux"
    cmp -s "$work/golden/$name.linux.$part" "$work/golden/$name.wine.$part" || same="$part differs"
    [ "$same" = yes ] || break
  done
  [ "$(cat "$work/golden/$name.wine.status")" = 0 ] || same="status $(cat "$work/golden/$name.wine.status")"
  if [ "$same" = yes ]; then
    pass "$name: the trace ($(wc -l <"$work/golden/$name.wine.jsonl") frames) and four shots as on Linux"
  else
    fail "$name: $same ($(cat "$work/golden/$name.wine.err"))"
  fi
done

# The window.
if [ -z "$wine_display" ]; then
  fail "the window: Xvfb did not start ($(cat "$work/xvfb.log"))"
else
  rm -rf "$appdata" "$pictures" "$work/live.keys" "$work/live.jsonl"
  on_wine --host window --record live.keys --trace live.jsonl >"$work/live.out" 2>"$work/live.err" &
  game=$!
  window=""
  for _ in $(seq 300); do
    window=$(DISPLAY=$wine_display xdotool search --name '^Gridfall$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  # wait_for N FILE TEXT: until FILE holds TEXT, N tenths of a second at most.
  wait_for() {
    for _ in $(seq "$1"); do grep -q "$3" "$2" 2>/dev/null && return 0; sleep 0.1; done
    return 1
  }
  frames_at_least() { # N: the live trace has N frames, 20 s at most
    for _ in $(seq 200); do
      [ "$(wc -l <"$work/live.jsonl" 2>/dev/null || echo 0)" -ge "$1" ] && return 0
      sleep 0.1
    done
    return 1
  }
  # As a person types: to the window that has the focus, through XTEST.
  type_keys() {
    DISPLAY=$wine_display timeout 20 xdotool windowfocus --sync "$window" key --delay 30 "$@" 2>/dev/null
  }
  if [ -z "$window" ]; then
    fail "the window: none opened in 30 s ($(cat "$work/live.err"))"
  else
    # The title, the speed, a few moves and shots of the beam, F12, a torpedo,
    # and Esc, then a key for the closing screen.
    type_keys space && wait_for 50 "$work/live.keys" "key space" && type_keys 2 &&
      frames_at_least 30 && type_keys Left j j Up &&
      frames_at_least 90 && type_keys F12 space s && frames_at_least 150 && type_keys Escape &&
      wait_for 50 "$work/live.keys" "key esc" && type_keys n
    for _ in $(seq 200); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$game" 2>/dev/null; then
      fail "the window: the game did not end in 20 s after its last key"
      kill "$game"
    fi
    wait "$game"
    status=$?
    game=""
    keys=$(grep -c ' key ' "$work/live.keys" 2>/dev/null)
    if [ "$status" -eq 0 ] && [ "${keys:-0}" -ge 10 ]; then
      pass "the window: opened under Wine and played $keys keys typed by xdotool"
    else
      fail "the window: status $status, $keys keys recorded ($(cat "$work/live.err"))"
    fi
    for side in linux wine; do
      "on_$side" --host headless --no-config --replay live.keys \
        --trace "live.$side.jsonl" 2>"$work/live.$side.err"
    done
    if [ -s "$work/live.jsonl" ] && cmp -s "$work/live.jsonl" "$work/live.wine.jsonl" &&
       cmp -s "$work/live.jsonl" "$work/live.linux.jsonl"; then
      pass "the window: its recording replays headless to its trace ($(wc -l <"$work/live.jsonl") frames), in either build"
    else
      fail "the window: the replay's trace is not the live one"
    fi
    if [ -f "$appdata/gridfall.conf" ] && grep -q '^window-size = ' "$appdata/gridfall.conf"; then
      pass "the settings: in %APPDATA%\\Gridfall\\gridfall.conf"
    else
      fail "the settings: no $appdata/gridfall.conf"
    fi
    shot=$(ls "$pictures"/gridfall-*.png 2>/dev/null | head -n 1)
    if [ -n "$shot" ] && [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
       grep -q "saved '.*Pictures\\\\\\\\Gridfall\\\\\\\\gridfall-" "$work/live.err"; then
      cp "$shot" "$work/f12.png"
      pass "F12: the picture in Pictures\\Gridfall ($(basename "$shot"))"
    else
      fail "F12: no picture in $pictures ($(cat "$work/live.err"))"
    fi
  fi
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

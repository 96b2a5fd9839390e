#!/usr/bin/env bash
# The Debian package that cpack makes of a build: its name, its dependencies
# as dpkg-shlibdeps found them, no error from lintian, and the program run from
# the package's files unpacked into a root of their own.
#   package_test.sh BUILD-FOLDER VERSION
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

arch=$(dpkg --print-architecture)
if ! cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb="$work/gridfall_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"

# Errors fail; warnings and notes are shown. Its temporary files go in the
# test's folder, which goes: lintian leaves some behind.
TMPDIR="$work" lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian finds errors"

root="$work/root"
dpkg -x "$deb" "$root"
for file in usr/games/gridfall usr/share/man/man6/gridfall.6.gz usr/share/doc/gridfall/copyright \
  usr/share/doc/gridfall/changelog.gz usr/share/applications/gridfall.desktop \
  usr/share/icons/hicolor/48x48/apps/gridfall.png; do
  [ -s "$root/$file" ] || fail "the package has no /$file"
done
[ "$("$root/usr/games/gridfall" --version)" = "gridfall $version" ] || fail "gridfall --version"
printf 'seed 7\nat 0 key space\nat 0 key 2\nat 3 key left\nat 5 key up\nend 40\n' >"$work/keys"
if "$root/usr/games/gridfall" --no-config --host headless --replay "$work/keys" \
  --trace "$work/trace.jsonl"; then
  [ "$(wc -l <"$work/trace.jsonl")" -eq 39 ] || fail "the replay traced $(wc -l <"$work/trace.jsonl") frames, not 39"
else
  fail "the headless replay failed"
fi

[ $failed -eq 0 ] && echo "$(basename "$deb") is clean and runs"
exit $failed

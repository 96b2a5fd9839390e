#!/usr/bin/env bash
# The Debian package as ./play --deb makes it (tools/deb.sh), built in a folder
# of the test's own: its name, its dependencies as dpkg-shlibdeps found them
# and what it recommends, no error from lintian and none of its hardening tags
# (the program built with dpkg-buildflags' flags), and the program run from the
# package's files unpacked into a root of their own.
#   package_test.sh SOURCE-FOLDER VERSION
set -euo pipefail
source=$1 version=$2
work=$(mktemp -d -t gridfall-package-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

arch=$(dpkg --print-architecture)
. "$source/tools/deb.sh"
GRIDFALL_JOBS=${GRIDFALL_JOBS:-4} build_deb "$source" "$work/build" || { echo "FAIL: the package" >&2; exit 1; }
deb="$work/build/gridfall_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$work" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libsdl2-2.0-0 libpng16-16; do
  tr ',' '\n' <<<"$depends" | sed -E 's/^ *//; s/ .*//' | grep -qxF "$library" ||
    fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the section is not games"
dpkg-deb -f "$deb" Recommends | grep -q 'libdecor-0-plugin-1-cairo' ||
  fail "Recommends lacks libdecor-0-plugin-1-cairo"

# Errors fail, and so does a hardening tag of any level; the rest is shown.
# Its temporary files go in the test's folder, which goes: lintian leaves
# some behind.
TMPDIR="$work" lintian --pedantic -I --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 ||
  fail "lintian finds errors"
cat "$work/lintian"
! grep -E ' hardening-' "$work/lintian" || fail "lintian finds the program not hardened"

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

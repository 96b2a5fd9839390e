#!/usr/bin/env bash
# `cmake --install` of a build into a folder of its own: every file in its
# place, and the desktop's own tools accept the desktop entry, the AppStream
# metadata and the manual page.
#   install_test.sh BUILD-FOLDER VERSION
set -euo pipefail
build=$1 version=$2
source=$(cd "$(dirname "$0")/../.." && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$root" >/dev/null

for file in bin/gridfall share/man/man6/gridfall.6 share/applications/gridfall.desktop \
  share/metainfo/org.gridfall.Gridfall.metainfo.xml share/doc/gridfall/copyright \
  share/doc/gridfall/changelog; do
  [ -s "$root/$file" ] || fail "no $file"
done
[ -x "$root/bin/gridfall" ] || fail "bin/gridfall cannot be run"

# An icon at each size, a PNG of that many pixels square.
for size in 16 24 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x${size}/apps/gridfall.png"
  [ -s "$icon" ] || { fail "no icon of $size pixels"; continue; }
  # The signature, then the IHDR chunk's width and height.
  header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
  magic=${header:0:16} width=${header:32:8} height=${header:40:8}
  [ "$magic" = 89504e470d0a1a0a ] || fail "the icon of $size pixels is no PNG"
  [ $((16#$width)) -eq "$size" ] && [ $((16#$height)) -eq "$size" ] ||
    fail "the icon of $size pixels is $((16#$width)) x $((16#$height))"
done

desktop-file-validate "$root/share/applications/gridfall.desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Game;ArcadeGame;' "$root/share/applications/gridfall.desktop" ||
  fail "the desktop entry is not in Game;ArcadeGame;"
appstreamcli validate --no-net "$root/share/metainfo/org.gridfall.Gridfall.metainfo.xml" ||
  fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$root/share/metainfo/org.gridfall.Gridfall.metainfo.xml" ||
  fail "the metadata's release is not $version"

grep -q '<project_license>MIT</project_license>' "$root/share/metainfo/org.gridfall.Gridfall.metainfo.xml" ||
  fail "the metadata does not name the MIT licence"

# The copyright file in Debian's machine-readable form: every file under the
# MIT licence (Debian's name for it: Expat), whose text is that of LICENSE.
copyright="$root/share/doc/gridfall/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file does not say its format"
! grep -qE '^[[:space:]]+$' "$copyright" || fail "the copyright file has a blank line that is not empty"
files=$(awk -v RS= '/^Files: \*\n/ && /\nCopyright: 2026 The Gridfall developers\n/ && /\nLicense: Expat(\n|$)/' \
  "$copyright")
[ -n "$files" ] || fail "the copyright file has no paragraph of all files under Expat"
terms=$(awk -v RS= '/^License: Expat\n/ { sub(/^License: Expat\n/, ""); print; exit }' "$copyright" |
  sed -E 's/^ //; s/^\.$//')
[ "$terms" = "$(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE")" ] ||
  fail "the copyright file's Expat text is not the terms of LICENSE"

# The manual page: no warning from groff, the version, and every option that
# --help lists.
page="$root/share/man/man6/gridfall.6"
warnings=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed"
[ -z "$warnings" ] || fail "groff warns: $warnings"
grep -q "\"Gridfall $version\"" "$page" || fail "the manual page is not of version $version"
[ "$("$root/bin/gridfall" --version)" = "gridfall $version" ] || fail "gridfall --version"
options=$("$root/bin/gridfall" --help | grep -oE '^  --[a-z-]+' | sed 's/^ *//')
[ -n "$options" ] || fail "--help lists no option"
for option in $options; do
  grep -qF "\\fB${option//-/\\-}\\fR" "$page" || fail "the manual page lacks $option"
done
for section in HOSTS KEYS OPTIONS '"KEY SCRIPTS"' FILES ENVIRONMENT '"EXIT STATUS"'; do
  grep -qx ".SH $section" "$page" || fail "the manual page has no section $section"
done
# Every environment variable that the program reads by name, and the SDL
# hints that it reads (which SDL takes from variables of the same names).
variables=$( {
  grep -rhoE '(getenv|absolute_from|named|value_of\(environment,) ?\(? ?"[A-Z][A-Z0-9_]*"' \
    "$source/platform" | grep -oE '"[A-Z0-9_]+"' | tr -d '"'
  grep -rhoE 'SDL_GetHint\(SDL_HINT_[A-Z0-9_]+\)' "$source/platform" | sed -E 's/.*SDL_HINT_(.*)\)/SDL_\1/'
} | sort -u)
[ -n "$variables" ] || fail "no environment variable found in the program's sources"
environment=$(sed -n '/^\.SH ENVIRONMENT$/,/^\.SH /p' "$page")
for variable in $variables; do
  grep -qw -- "$variable" <<<"$environment" || fail "the manual's ENVIRONMENT lacks $variable"
done

[ $failed -eq 0 ] && echo "the install tree is complete and valid"
exit $failed

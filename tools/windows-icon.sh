#!/bin/sh
# Packs PNG pictures into one Windows icon (.ico), each picture stored as the
# PNG it is, as Windows takes them since Vista.
#   windows-icon.sh OUT.ico SIZE:FILE.png...   (SIZE up to 256)
set -eu
out=$1
shift
le16() { printf "\\$(printf %03o $(($1 & 255)))\\$(printf %03o $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
{
  le16 0; le16 1; le16 $#
  offset=$((6 + 16 * $#))
  for item in "$@"; do
    size=${item%%:*} file=${item#*:}
    bytes=$(wc -c <"$file")
    # 0 stands for 256 in the width and height bytes.
    le16 $((size % 256 | size % 256 << 8)); le16 0; le16 1; le16 32
    le32 "$bytes"; le32 "$offset"
    offset=$((offset + bytes))
  done
  for item in "$@"; do cat "${item#*:}"; done
} >"$out.part"
mv "$out.part" "$out"

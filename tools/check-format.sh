#!/usr/bin/env bash
# Checks that every C++ file of the project is formatted as its .clang-format
# says. Fails when one is not, and when no file is found at all. The files
# are git's list when the folder is a git work tree and git is there, else
# every *.cpp and *.h outside build/ and the hidden folders.
set -euo pipefail
root=$(cd "${1:-${0%/*}/..}" && pwd)
cd "$root"
if command -v git >/dev/null 2>&1 && git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files -co --exclude-standard -- '*.cpp' '*.h')
else
  mapfile -t sources < <(find . \( -path ./build -o -path './.*' -o -name node_modules \) -prune \
    -o -type f \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-format: no C++ files found in $root" >&2
  exit 1
fi
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "check-format: some files are not formatted (run clang-format -i on them)" >&2
  exit 1
fi
echo "check-format: ${#sources[@]} files formatted"

#!/usr/bin/env bash
# The web build's benchmark (bench/web_bench.mjs) in headless Chromium: builds
# the web version and the native program it is set beside (in build/web-bench,
# without the tests), then measures. GRIDFALL_JOBS caps the builds' jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tools/need-packages.sh"
. "$here/tools/web.sh"
need_packages "${build_packages[@]}" "${web_packages[@]}" "${web_test_packages[@]}"
build_web "$here"
build="$here/build/web-bench"
mkdir -p "$build"
{ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDFALL_TESTS=OFF >/dev/null &&
  cmake --build "$build" --target gridfall -j"${GRIDFALL_JOBS:-$(nproc)}" >/dev/null; } ||
  { echo "web_bench: the native build failed" >&2; exit 1; }
web_node_modules "$here"
GRIDFALL_EXE=${GRIDFALL_EXE:-$build/gridfall} exec node "$here/bench/web_bench.mjs"

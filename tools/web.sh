# Sourced by ./play and ./test: the web build. build_web builds the game with
# Emscripten into build/web, a static site (the page, the game's script and
# WebAssembly, the manifest, the icons and the service worker), and leaves its
# log in build/emscripten. The icons are drawn by the native build's tool,
# built first in build/web-tools. GRIDFALL_JOBS caps the build's jobs.
build_web() { # the repository's folder
  local here=$1 build="$1/build/emscripten" tools="$1/build/web-tools"
  local log="$build/build.log" jobs=${GRIDFALL_JOBS:-$(nproc)}
  mkdir -p "$build" "$tools"
  # Emscripten's JavaScript optimiser finds Debian's acorn only here.
  export NODE_PATH=/usr/share/nodejs
  if ! { cmake -S "$here" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF &&
         cmake --build "$tools" --target gridfall_icon -j"$jobs" &&
         emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF \
           -DGRIDFALL_WEB_SITE="$here/build/web" -DGRIDFALL_ICON_TOOL="$tools/gridfall_icon" &&
         cmake --build "$build" -j"$jobs"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "the web build failed (log: $log)" >&2
    return 1
  fi
  grep -E 'warning:' "$log" >&2 || true
}

# The browser tests' packages from npm (puppeteer-core, pngjs), installed in
# tests/web/node_modules as package-lock.json says, once for each change of it.
# A registry that cannot be reached is told in seconds: one retry, soon (npm
# waits over a minute by default).
web_node_modules() { # the repository's folder
  local tests="$1/tests/web"
  cmp -s "$tests/package-lock.json" "$tests/node_modules/.gridfall-lock" && return 0
  if ! (cd "$tests" && npm ci --no-audit --no-fund --fetch-retries=1 --fetch-retry-mintimeout=2000 \
          --fetch-retry-maxtimeout=10000 --fetch-timeout=60000 >&2); then
    echo "npm could not install the browser tests' packages" >&2
    return 1
  fi
  cp "$tests/package-lock.json" "$tests/node_modules/.gridfall-lock"
}

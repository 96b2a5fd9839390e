# Sourced by ./play and ./test: the web build. build_web builds the game with
# Emscripten into build/web, a static site of three files (index.html,
# gridfall.js, gridfall.wasm), and leaves its log in build/emscripten.
build_web() { # the repository's folder
  local here=$1 build="$1/build/emscripten"
  local log="$build/build.log"
  mkdir -p "$build"
  # Emscripten's JavaScript optimiser finds Debian's acorn only here.
  export NODE_PATH=/usr/share/nodejs
  if ! { emcmake cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF \
           -DGRIDFALL_WEB_SITE="$here/build/web" &&
         cmake --build "$build" -j"$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "the web build failed (log: $log)" >&2
    return 1
  fi
  grep -E 'warning:' "$log" >&2 || true
}

# The browser tests' packages from npm (puppeteer-core, pngjs), installed in
# tests/web/node_modules as package-lock.json says, once for each change of it.
web_node_modules() { # the repository's folder
  local tests="$1/tests/web"
  cmp -s "$tests/package-lock.json" "$tests/node_modules/.gridfall-lock" && return 0
  if ! (cd "$tests" && npm ci --no-audit --no-fund >&2); then
    echo "npm could not install the browser tests' packages" >&2
    return 1
  fi
  cp "$tests/package-lock.json" "$tests/node_modules/.gridfall-lock"
}

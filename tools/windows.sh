# Sourced by ./play and ./test: the Windows program, cross-compiled with
# Debian's MinGW-w64 (POSIX threads) and linked statically with SDL2, libpng
# and zlib, which are built for Windows from Debian's own source packages.
#
# windows_sources fetches those source packages once into build/windows/src
# (with `apt-get source`, through a deb-src entry of its own in
# /etc/apt/sources.list.d); windows_deps builds them once into
# build/windows/deps; build_windows builds the program in build/windows/build
# and leaves build/windows/gridfall.exe and the zip for Windows players beside
# it. GRIDFALL_JOBS caps the build's jobs; GRIDFALL_WINDOWS_CMAKE adds options
# to the program's cmake (./test: its tests, run through Wine).

# The source packages, at the versions Debian 12 has.
windows_source_packages=(zlib libpng1.6 libsdl2=2.26.5+dfsg-1)
windows_sources_list=/etc/apt/sources.list.d/gridfall-windows-src.sources

windows_triplet=x86_64-w64-mingw32

# Writes the deb-src entry for Debian 12's main archive, as root; otherwise
# prints what root should write, and fails.
windows_deb_src() {
  [ -f "$windows_sources_list" ] && return 0
  local entry="Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  if [ "$(id -u)" -ne 0 ]; then
    echo "The Windows build takes Debian's source packages of SDL2, libpng and zlib." >&2
    echo "As root, put these lines in $windows_sources_list and run apt-get update:" >&2
    echo "$entry" | sed 's/^/  /' >&2
    return 1
  fi
  echo "$entry" >"$windows_sources_list"
  apt-get update >&2
}

windows_sources() { # the repository's folder
  local src="$1/build/windows/src"
  # Fetched once for each list of packages.
  [ "$(cat "$src/.fetched" 2>/dev/null)" = "${windows_source_packages[*]}" ] && return 0
  windows_deb_src || return 1
  rm -rf "$src" && mkdir -p "$src"
  echo "windows: fetching Debian's sources of ${windows_source_packages[*]} ..." >&2
  if ! (cd "$src" && apt-get source "${windows_source_packages[@]}" >fetch.log 2>&1 ||
          { [ "$(id -u)" -eq 0 ] && apt-get update >&2 &&
              apt-get source "${windows_source_packages[@]}" >fetch.log 2>&1; }); then
    cat "$src/fetch.log" >&2
    echo "windows: apt-get source failed (log: $src/fetch.log)" >&2
    return 1
  fi
  echo "${windows_source_packages[*]}" >"$src/.fetched"
}

# The one folder that `apt-get source` unpacked a package into.
windows_source_dir() { # src folder, package name
  local dirs=("$1/$2"-[0-9]*/)
  [ -d "${dirs[0]}" ] || { echo "windows: no sources of $2 in $1" >&2; return 1; }
  echo "${dirs[0]%/}"
}

windows_deps() { # the repository's folder
  local here=$1 src="$1/build/windows/src" deps="$1/build/windows/deps"
  local work="$1/build/windows/deps-build" jobs=${GRIDFALL_JOBS:-$(nproc)}
  local toolchain="$here/cmake/windows-toolchain.cmake"
  windows_sources "$here" || return 1
  # Built once for each fetch, and again when this script or the toolchain
  # file changes.
  [ -f "$deps/.built" ] && [ "$deps/.built" -nt "$src/.fetched" ] &&
    [ "$deps/.built" -nt "$here/tools/windows.sh" ] && [ "$deps/.built" -nt "$toolchain" ] && return 0
  local zlib png sdl
  zlib=$(windows_source_dir "$src" zlib) && png=$(windows_source_dir "$src" libpng1.6) &&
    sdl=$(windows_source_dir "$src" libsdl2) || return 1
  rm -rf "$deps" "$work" && mkdir -p "$deps" "$work"
  local log="$work/build.log"
  echo "windows: building zlib, libpng and SDL2 for Windows in build/windows/deps ..." >&2
  # zlib's configure, for a static library alone (the makefiles for Windows
  # are not in Debian's source).
  local cc="$windows_triplet-gcc-posix"
  if ! { cp -r "$zlib" "$work/zlib" &&
         (cd "$work/zlib" && CHOST=$windows_triplet CC=$cc AR=$windows_triplet-ar \
            RANLIB=$windows_triplet-ranlib ./configure --static --prefix="$deps") &&
         make -C "$work/zlib" -j"$jobs" libz.a && make -C "$work/zlib" install &&
         cmake -S "$png" -B "$work/png" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DGRIDFALL_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$deps" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
           -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$deps/lib/libz.a" -DZLIB_INCLUDE_DIR="$deps/include" &&
         cmake --build "$work/png" -j"$jobs" && cmake --install "$work/png" &&
         cmake -S "$sdl" -B "$work/sdl" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
           -DGRIDFALL_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$deps" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &&
         cmake --build "$work/sdl" -j"$jobs" && cmake --install "$work/sdl"; } >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "windows: the libraries were not built (log: $log)" >&2
    return 1
  fi
  touch "$deps/.built"
}

# The program: build/windows/gridfall.exe and the zip for Windows players.
build_windows() { # the repository's folder
  local here=$1 out="$1/build/windows" jobs=${GRIDFALL_JOBS:-$(nproc)}
  local build="$out/build" tools="$out/tools" log="$out/build.log"
  windows_deps "$here" || return 1
  mkdir -p "$build" "$tools"
  if ! { cmake -S "$here" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF &&
         cmake --build "$tools" --target gridfall_icon -j"$jobs" &&
         cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows-toolchain.cmake" \
           -DGRIDFALL_WINDOWS_DEPS="$out/deps" -DCMAKE_BUILD_TYPE=Release \
           -DGRIDFALL_ICON_TOOL="$tools/gridfall_icon" -DGRIDFALL_TESTS=OFF ${GRIDFALL_WINDOWS_CMAKE:-} &&
         cmake --build "$build" -j"$jobs"; } >"$log" 2>&1; then
    grep -E 'error|Error' "$log" | head -n 40 >&2
    echo "the Windows build failed (log: $log)" >&2
    return 1
  fi
  grep -E 'warning:' "$log" >&2 || true
  cp "$build/gridfall.exe" "$out/gridfall.exe"
  rm -f "$out"/gridfall-*-windows-x64.zip
  cp "$build"/gridfall-*-windows-x64.zip "$out/"
}

# GoogleTest for Windows, from the sources that Debian's libgtest-dev keeps
# in /usr/src/googletest, into build/windows/deps beside the libraries.
windows_gtest() { # the repository's folder
  local here=$1 deps="$1/build/windows/deps" work="$1/build/windows/deps-build/gtest"
  local jobs=${GRIDFALL_JOBS:-$(nproc)}
  windows_deps "$here" || return 1
  [ -f "$deps/.gtest" ] && [ "$deps/.gtest" -nt "$deps/.built" ] && return 0
  if ! { cmake -S /usr/src/googletest -B "$work" \
           -DCMAKE_TOOLCHAIN_FILE="$here/cmake/windows-toolchain.cmake" \
           -DGRIDFALL_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release \
           -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF &&
         cmake --build "$work" -j"$jobs" && cmake --install "$work"; } >"$work.log" 2>&1; then
    tail -n 40 "$work.log" >&2
    echo "windows: GoogleTest was not built for Windows (log: $work.log)" >&2
    return 1
  fi
  touch "$deps/.gtest"
}

# Ends the Wine server of the prefix that WINEPREFIX names, and removes the
# folder that Wine made for its socket in /tmp (wine-XXXXXX, holding
# server-DEVICE-INODE of the prefix), which the server leaves behind.
wine_server_end() {
  timeout 10 wineserver -k 2>/dev/null
  timeout 10 wineserver -w 2>/dev/null
  local ids dir
  ids=$(stat -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 0
  for dir in /tmp/wine-*/"$(printf 'server-%x-%x' $ids)"; do
    [ -d "$dir" ] || continue
    rm -rf "$dir"
    rmdir "${dir%/*}" 2>/dev/null
  done
  return 0
}

# Sourced by ./play and the package test: the Debian package. build_deb builds
# the game as Debian builds its packages, with the flags that dpkg-buildflags
# gives (the hardening among them: fortified functions, the stack protector,
# relocations read-only and bound at start), and makes the package of it with
# cpack: BUILD/gridfall_VERSION_ARCH.deb, the log in BUILD/build.log.
# GRIDFALL_JOBS caps the build's jobs.
build_deb() { # the repository's folder, the build folder
  local here=$1 build=$2 jobs=${GRIDFALL_JOBS:-$(nproc)}
  local log="$2/build.log" cxxflags ldflags
  mkdir -p "$build"
  # All of the hardening, as a package's debian/rules asks for it (bindnow
  # is not on by default), with the source folder's paths made relative to
  # it (dpkg-buildflags maps the folder it runs in). CMake has no
  # preprocessor flags of its own: the CPPFLAGS (_FORTIFY_SOURCE) go with the
  # compiler's. Given on every configure, so that a build folder made before
  # keeps no flags of its own.
  flags() { (cd "$here" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"); }
  cxxflags="$(flags CPPFLAGS) $(flags CXXFLAGS)"
  ldflags=$(flags LDFLAGS)
  if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF \
           -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" &&
         cmake --build "$build" -j"$jobs" &&
         cpack -G DEB -B "$build" --config "$build/CPackConfig.cmake"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "the package was not made (log: $log)" >&2
    return 1
  fi
}

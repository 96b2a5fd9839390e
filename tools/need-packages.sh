# Sourced by ./play, ./test and the benches: makes sure the Debian packages
# they need are installed. Each of them names everything it will need in one
# call, before it builds anything, so that whoever installs them does it once.
# As root it installs what is missing; otherwise it prints the one line that
# installs it, to be run as root, and stops.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # Once each, in the order first named.
  local -A seen=()
  local wanted=()
  for p in "${missing[@]}"; do
    [ -n "${seen[$p]:-}" ] || wanted+=("$p")
    seen[$p]=1
  done
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${wanted[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${wanted[@]}" >&2 ||
      { apt-get update >&2 && apt-get install -y --no-install-recommends "${wanted[@]}" >&2; }
    return
  fi
  # The package lists are read again first: lists older than the archive's
  # last update name versions that are no longer there.
  local install="apt-get update && apt-get install --no-install-recommends ${wanted[*]}"
  echo "Gridfall needs some Debian packages first. Install them as root, then run $0 again:" >&2
  if command -v sudo >/dev/null 2>&1 && id -nG | tr ' ' '\n' | grep -qx sudo; then
    echo "  sudo sh -c '$install'" >&2
  else
    # su asks for root's password; -l gives root its own PATH (the user's
    # has no /usr/sbin), which the packages' own scripts may count on.
    echo "  su -l -c '$install'" >&2
  fi
  exit 1
}

# The runtime libraries of the clang that the package `clang` brings (or of
# the clang++ already here): libFuzzer and clang's sanitizers.
clang_runtime_package() {
  local major
  if command -v clang++ >/dev/null 2>&1; then
    major=$(clang++ -dumpversion | cut -d. -f1)
  else
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n 1)
  fi
  echo "libclang-rt-${major:-14}-dev"
}

# What a host's CMakeLists.txt says that its FIELD takes (DEBIAN: building it,
# TEST_DEBIAN: its tests besides), for each host that the top CMakeLists.txt
# names and that is part of one of the BUILDs (native, web), each list on one
# line of its own, a closing parenthesis after it or not (cmake/hosts.cmake).
host_packages() { # FIELD BUILD...
  local field=$1 top name file builds build
  shift
  top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  for name in $(sed -n 's/^gridfall_host(\([a-z0-9_]*\))$/\1/p' "$top/CMakeLists.txt"); do
    file="$top/platform/hosts/$name/CMakeLists.txt"
    builds=" $(sed -n 's/^ *BUILDS \([^)]*\).*/\1/p' "$file") "
    for build in "$@"; do
      if [[ $builds == *" $build "* ]]; then
        sed -n "s/^ *$field \\([^)]*\\).*/\\1/p" "$file"
        break
      fi
    done
  done
}

# What building the game takes: the compiler and libpng, and what each of the
# native build's hosts takes.
read -ra build_packages <<<"cmake g++ make pkg-config libpng-dev $(host_packages DEBIAN native | tr '\n' ' ')"
# What the native hosts' tests take besides.
read -ra host_test_packages <<<"$(host_packages TEST_DEBIAN native | tr '\n' ' ')"
# What every native host's --video takes: FFmpeg's libraries (zlib, for the
# links, comes with libpng-dev), and what the videos' tests and bench read the
# videos back with.
build_packages+=(libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
host_test_packages+=(ffmpeg)
# What ./play takes besides, to show its window: libdecor's plugin, which
# draws the window's title bar under Wayland (libdecor only recommends it).
play_packages=(libdecor-0-plugin-1-cairo)
# What making the Debian package takes (./play --deb: cpack finds the package's
# dependencies with dpkg-shlibdeps, on the files that `file` says are
# programs), and what checking the install tree and the package takes (./test).
package_packages=(dpkg-dev file)
install_check_packages=("${package_packages[@]}" lintian appstream desktop-file-utils groff-base)

# What the web build takes and ./play --web serves it with: the web host's
# (Emscripten with the acorn that its optimiser needs, Node.js), and python3's
# web server.
read -ra web_packages <<<"cmake make python3 $(host_packages DEBIAN web | tr '\n' ' ')"
# What the browser tests take besides: the web host's (Chromium), and npm for
# puppeteer-core. Some builds of Node.js bring npm with them; Debian's is a
# package of its own.
read -ra web_test_packages <<<"$(host_packages TEST_DEBIAN web | tr '\n' ' ')"
command -v npm >/dev/null 2>&1 || web_test_packages+=(npm)

# What the Windows program takes (./play --windows, tools/windows.sh): the
# native build (for the icon's tool), Debian's MinGW-w64 with its POSIX
# threads, and dpkg-dev for apt-get source, which brings the libraries'
# sources. What its tests take besides: Wine, GoogleTest's sources (built for
# Windows too), and the window's X server and keys.
windows_packages=("${build_packages[@]}" mingw-w64 g++-mingw-w64-x86-64-posix dpkg-dev)
windows_test_packages=(wine wine64 libgtest-dev xvfb xdotool xauth)

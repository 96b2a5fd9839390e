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

# What building the game takes.
build_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libchafa-dev libx11-dev)
# What --video takes: FFmpeg's libraries (zlib, for the links, comes with
# libpng-dev).
video_packages=(libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)
build_packages+=("${video_packages[@]}")
# What the video's tests and bench read the videos back with.
video_test_packages=(ffmpeg)
# What making the Debian package takes (./play --deb: cpack finds the package's
# dependencies with dpkg-shlibdeps, on the files that `file` says are
# programs), and what checking the install tree and the package takes (./test).
package_packages=(dpkg-dev file)
install_check_packages=("${package_packages[@]}" lintian appstream desktop-file-utils groff-base)

# What the web build takes and ./play --web serves it with: Emscripten with the
# acorn that its optimiser needs, Node.js, and python3's web server.
web_packages=(cmake make emscripten node-acorn nodejs python3)
# What the browser tests take besides: Chromium, and npm for puppeteer-core.
# Some builds of Node.js bring npm with them; Debian's is a package of its own.
web_test_packages=(chromium)
command -v npm >/dev/null 2>&1 || web_test_packages+=(npm)
# What the window's tests take besides: an X server of their own, a person's
# keys and looks at the windows, and a window manager.
window_test_packages=(xvfb xdotool xauth x11-utils openbox)

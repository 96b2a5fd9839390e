# Sourced by ./play and ./test: makes sure the Debian packages they need are
# installed. As root it installs what is missing; otherwise it prints the one
# apt-get line a user needs and stops.
need_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]} ..." >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >&2 ||
      { apt-get update >&2 && apt-get install -y --no-install-recommends "${missing[@]}" >&2; }
  else
    echo "Gridfall needs some Debian packages first:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

# What building the game takes.
build_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libchafa-dev libx11-dev)
# What making the Debian package takes (./play --deb), and what checking the
# install tree and the package takes (./test).
package_packages=(dpkg-dev)
install_check_packages=(dpkg-dev lintian appstream desktop-file-utils groff-base)

# What the web build and its browser tests take: Emscripten with the acorn that
# its optimiser needs, Node.js with npm (for puppeteer-core), and Chromium.
web_packages=(cmake make emscripten node-acorn nodejs chromium)
# Some builds of Node.js bring npm with them; Debian's is a package of its own.
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
# What the window's tests take besides: an X server of their own, a person's
# keys and looks at the windows, and a window manager.
window_test_packages=(xvfb xdotool xauth x11-utils openbox)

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
build_packages=(cmake g++ make pkg-config libpng-dev libsdl2-dev libx11-dev)
# What the window's tests take besides: an X server of their own, a person's
# keys and looks at the windows, and a window manager.
window_test_packages=(xvfb xdotool xauth x11-utils openbox)

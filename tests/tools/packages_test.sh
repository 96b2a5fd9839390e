#!/usr/bin/env bash
# ./play, ./play --deb, ./play --web, ./test and bench/web_bench.sh as a user
# meets them on a fresh Debian machine: not root (an `id` that says uid 1000)
# and nothing installed (a `dpkg-query` that knows no package), in a copy of
# the sources with no build in it. Each must stop before it builds anything,
# with status 1 and one line that installs what it needs; and that line must
# bring in the package of every program and library that the form builds and
# runs with here: what CMake finds in build trees configured as the form
# configures them (the compiler, make, pkg-config and its modules, the
# libraries, the CMake packages, Emscripten's tools), and the programs that
# the form's scripts and tests call. A file is held when a package that owns
# it is among those the line names or, at any depth, their dependencies. And
# every form that builds a host asks for the Debian packages that the host's
# own CMakeLists.txt names.
#   packages_test.sh SOURCE-FOLDER
set -euo pipefail
source=$1
work=$(mktemp -d -t gridfall-packages-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# The sources as a fresh checkout has them.
mkdir -p "$work/src"
tar -C "$source" --exclude=./build --exclude=./.git --exclude=node_modules -cf - . |
  tar -C "$work/src" -xf -

# The user's machine: no package installed, not root, in no group but its own.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
cat >"$work/bin/id" <<'EOF'
#!/bin/sh
case "$*" in
-u) echo 1000 ;;
-nG | -Gn) echo "player${GROUPS_TOO:+ $GROUPS_TOO}" ;;
*) exec /usr/bin/id "$@" ;;
esac
EOF
chmod +x "$work/bin/dpkg-query" "$work/bin/id"

# The packages that the line of a form names, in $line ("" when it has none)
# and in lines[NAME].
line=""
declare -A lines=()
asked() { # name, command...
  local name=$1 out="$work/said" status=0
  line=""
  shift
  (cd "$work" && PATH="$work/bin:$PATH" timeout 60 "$@" </dev/null >"$out" 2>&1) || status=$?
  if [ $status -ne 1 ]; then
    fail "$name: status $status, not 1: $(cat "$out")"
    return
  fi
  if [ -e "$work/src/build" ]; then
    fail "$name: built something before it asked for the packages: $(ls "$work/src/build")"
    rm -rf "$work/src/build"
  fi
  local count
  count=$(grep -c "apt-get install" "$out" || true)
  if [ "$count" -ne 1 ]; then
    fail "$name: $count lines that install packages, not one: $(cat "$out")"
    return
  fi
  line=$(sed -n "s/.*apt-get install --no-install-recommends \([^']*\)'.*/\1/p" "$out")
  lines[$name]=$line
}

# The package that owns FILE (following links where the name itself is not
# owned, as for an alternative), or "".
owner() { # file
  local file=$1 found
  for file in "$1" "$(readlink -f "$1")"; do
    found=$(/usr/bin/dpkg-query -S "$file" 2>/dev/null | grep -v '^diversion' | head -n 1) || true
    if [ -n "$found" ]; then
      echo "${found%%: *}" | tr ',' '\n' | sed 's/^ *//; s/:.*//'
      return
    fi
  done
}

# The files that CMake found for a build tree: the compiler, make and
# pkg-config, every library and program it looked for, the .pc file of every
# pkg-config module and the file of every CMake package.
found_by_cmake() { # build folder
  local cache="$1/CMakeCache.txt" value
  {
    sed -n -E 's/^(CMAKE_C_COMPILER|CMAKE_CXX_COMPILER|CMAKE_MAKE_PROGRAM):[A-Z]+=//p' "$cache"
    sed -n -E '/^CMAKE_/d; s/^[A-Za-z0-9_]+:FILEPATH=//p' "$cache"
    sed -n -E 's/^[A-Za-z0-9_]+_MODULE_NAME:INTERNAL=//p' "$cache" |
      while read -r value; do [ -z "$value" ] || pkg-config --path "$value"; done
    sed -n -E 's/^[A-Za-z0-9_]+_DIR:PATH=//p' "$cache" | while read -r value; do
      ls "$value"/*[Cc]onfig.cmake 2>/dev/null | head -n 1 || true
    done
  } | while read -r value; do
    case $value in
    */*) [ -e "$value" ] && echo "$value" ;;
    *-NOTFOUND | "") ;;
    *) command -v "$value" || true ;;
    esac
  done
}

configure() { # folder, cmake options...
  local build=$1
  shift
  "$@" -S "$work/src" -B "$build" >"$build.log" 2>&1 || { cat "$build.log" >&2; fail "configure $build"; }
}
configure "$work/native" cmake -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF
configure "$work/tests" cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGRIDFALL_BENCH=ON
configure "$work/clang" cmake -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
configure "$work/web" emcmake cmake -DCMAKE_BUILD_TYPE=Release -DGRIDFALL_TESTS=OFF \
  -DGRIDFALL_ICON_TOOL="$work/gridfall_icon"
native=$(found_by_cmake "$work/native")
web=$(found_by_cmake "$work/web")
multiarch=$(gcc -print-multiarch)
# What each form runs besides, by its scripts and tests, as a fresh machine
# has them.
programs() {
  for p in "$@"; do PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$p" || echo "(no $p here)"; done
}
play_runs=("/usr/lib/$multiarch/libdecor/plugins-1/libdecor-cairo.so")
deb_runs=($(programs cpack dpkg-buildflags dpkg-shlibdeps file))
web_runs=($(programs python3 node))
test_runs=($(programs clang-format Xvfb xdotool xauth xprop openbox tmux chromium npm lintian \
  appstreamcli desktop-file-validate groff dpkg-shlibdeps file)
  "$(clang++ -print-file-name="libclang_rt.fuzzer-$(uname -m).a")"
  "/usr/lib/$multiarch/dri/swrast_dri.so")

# Every file is owned by a package that the line brings in.
holds() { # name, the line's packages, files...
  local name=$1 line=$2 file package closure
  shift 2
  [ -n "$line" ] || return 0
  # shellcheck disable=SC2086
  closure=$(apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances $line | grep -v '^ ' | sed 's/:.*//' | sort -u)
  for file in "$@"; do
    local owners held=""
    owners=$(owner "$file")
    [ -n "$owners" ] || { fail "$name: no package owns $file"; continue; }
    for package in $owners; do
      if grep -qxF "$package" <<<"$closure"; then held=1; fi
    done
    [ -n "$held" ] || fail "$name: its line ($line) brings in none of $owners, for $file"
  done
  echo "$name: $(wc -w <<<"$line") packages asked for, $# files held"
}

asked "./play" "$work/src/play"
holds "./play" "$line" $native "${play_runs[@]}"
asked "./play --deb" "$work/src/play" --deb
holds "./play --deb" "$line" $native "${deb_runs[@]}"
asked "./play --web" "$work/src/play" --web
holds "./play --web" "$line" $native $web "${web_runs[@]}"
asked "./test" "$work/src/test"
holds "./test" "$line" $(found_by_cmake "$work/tests") $(found_by_cmake "$work/clang") $web \
  "${play_runs[@]}" "${test_runs[@]}"
asked "bench/web_bench.sh" "$work/src/bench/web_bench.sh"
holds "bench/web_bench.sh" "$line" $native $web "${web_runs[@]}" $(programs chromium npm)

# Each host's own CMakeLists.txt names the Debian packages that building it
# takes (DEBIAN) and that its tests take besides (TEST_DEBIAN), each list on
# a line of its own: every form that builds the host asks for the first, and
# ./test for both. The web build's native tool builds the native hosts too.
for name in $(sed -n 's/^gridfall_host(\([a-z0-9_]*\))$/\1/p' "$source/CMakeLists.txt"); do
  file="$source/platform/hosts/$name/CMakeLists.txt"
  [ -f "$file" ] || { fail "no $file"; continue; }
  builds=$(sed -n 's/^ *BUILDS \([^)]*\).*/\1/p' "$file")
  [ -n "$builds" ] || fail "$file names no BUILDS"
  forms=("./test")
  [[ " $builds " == *" native "* ]] &&
    forms+=("./play" "./play --deb" "./play --web" "bench/web_bench.sh")
  [[ " $builds " == *" web "* ]] && forms+=("./play --web" "bench/web_bench.sh")
  for package in $(sed -n 's/^ *DEBIAN \([^)]*\).*/\1/p' "$file"); do
    for form in "${forms[@]}"; do
      [[ " ${lines[$form]:-} " == *" $package "* ]] ||
        fail "$form does not ask for $package, which the host $name takes ($file)"
    done
  done
  for package in $(sed -n 's/^ *TEST_DEBIAN \([^)]*\).*/\1/p' "$file"); do
    [[ " ${lines[./test]:-} " == *" $package "* ]] ||
      fail "./test does not ask for $package, which the host $name's tests take ($file)"
  done
done

# Where the user may use sudo, the line is for sudo; else for su.
grep -q "^  su -l -c 'apt-get update && apt-get install" "$work/said" ||
  fail "the line is not for su: $(cat "$work/said")"
if command -v sudo >/dev/null 2>&1; then
  (cd "$work" && GROUPS_TOO=sudo PATH="$work/bin:$PATH" "$work/src/play" >"$work/said" 2>&1) || true
  grep -q "^  sudo sh -c 'apt-get update && apt-get install" "$work/said" ||
    fail "the line is not for sudo in the group sudo: $(cat "$work/said")"
fi

exit $failed

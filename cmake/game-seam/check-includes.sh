#!/usr/bin/env bash
# The seam's check, run by CMake in front of the compiler for each file of a
# library kept behind the seam (seam.cmake):
#   check-includes.sh SOURCE_DIR FOLDER... -- COMPILER ARGUMENTS...
#
# The file is first preprocessed with every include it makes listed (-dI:
# after macros are expanded, and also those of a header that was read
# before). Each include made by the file itself or by a header in one of the
# FOLDERs must name a header in one of those folders from the source root
# ("game/state.h") or a header of the C++ standard library (<vector>); what
# the standard library's headers include is their own affair. Then the compile
# runs as it was given.
set -uo pipefail

source_dir=$(realpath -- "$1")
shift
folders=()
while [ "$1" != -- ]; do
  folders+=("$1")
  shift
done
shift

# The C++20 standard library's headers, less the deprecated ones; the C
# library is reached through its <cxxx> forms.
standard=" algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat
  charconv chrono cinttypes climits clocale cmath compare complex concepts condition_variable
  coroutine csetjmp csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar
  cwctype deque exception execution filesystem format forward_list fstream functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept
  stop_token streambuf string string_view syncstream system_error thread tuple type_traits
  typeindex typeinfo unordered_map unordered_set utility valarray variant vector version "
standard=${standard//$'\n'/ }

# The same command made to preprocess to standard output: no object, no
# dependency file.
preprocess=()
skip=0
for arg in "$@"; do
  if [ $skip -eq 1 ]; then
    skip=0
    continue
  fi
  case $arg in
  -o | -MF | -MT | -MQ) skip=1 ;;
  -c | -MD | -MMD) ;;
  *) preprocess+=("$arg") ;;
  esac
done

# Lines of "file<TAB>#include ..." for each include, from the line markers
# that say which file the preprocessor is in; the first names the file itself.
# An include the compiler cannot find is listed before it stops, and is judged
# like the others.
errors=$(mktemp)
listing=$("${preprocess[@]}" -E -dI 2>"$errors" | awk -v OFS='\t' '
  /^# [0-9]+ "/ {
    file = $0
    sub(/^# [0-9]+ "/, "", file)
    sub(/"[0-9 ]*$/, "", file)
    if (!started) { print file, "#main"; started = 1 }
    next
  }
  /^#(include|include_next|import)[ \t]*[<"]/ { sub(/ \/\* clang -E -dI \*\/$/, ""); print file, $0 }')
preprocessed=$?

own() { # a header named from the source root in one of the folders
  [[ /$1/ == */../* || /$1/ == */./* || $1 == /* ]] && return 1
  local folder
  for folder in "${folders[@]}"; do [[ $1 == "$folder"/* ]] && return 0; done
  return 1
}

refuse() { # file, the include as spelled
  local line where
  line=$(grep -n -E '^[[:space:]]*#[[:space:]]*(include|include_next|import)' "$1" 2>/dev/null |
    grep -m1 -F -- "${2#\#include_next }" | cut -d: -f1)
  where=$(printf '%s/, ' "${folders[@]}")
  printf '%s:%s error: %s is outside the seam: these files include only the C++ standard library ' \
    "$1" "${line:+$line:}" "$2" >&2
  printf 'and the headers in %s (cmake/game-seam/)\n' "${where%, }" >&2
}

# The files whose includes are checked: the file itself and the headers in
# the folders, wherever the compiler found them (the folders are links).
declare -A checked=()
if [ -n "$listing" ]; then
  mapfile -t files < <(cut -f1 <<<"$listing" | sort -u)
  mapfile -t real < <(realpath -m -- "${files[@]}")
  for i in "${!files[@]}"; do
    for folder in "${folders[@]}"; do
      [[ ${real[i]} == "$source_dir/$folder/"* ]] && checked[${files[i]}]=1
    done
  done
fi

status=0
while IFS=$'\t' read -r file include; do
  case $include in
  '#main') checked[$file]=1 ;;
  '#include <'*'>')
    spelled=${include#'#include '}
    name=${spelled#<}
    [ -n "${checked[$file]:-}" ] && [[ $standard != *" ${name%>} "* ]] &&
      refuse "$file" "$spelled" && status=1
    ;;
  '#include "'*'"')
    spelled=${include#'#include '}
    name=${spelled#\"}
    [ -n "${checked[$file]:-}" ] && ! own "${name%\"}" && refuse "$file" "$spelled" && status=1
    ;;
  ?*) [ -n "${checked[$file]:-}" ] && refuse "$file" "$include" && status=1 ;;
  esac
done <<<"$listing"
if [ $status -eq 0 ] && [ $preprocessed -ne 0 ]; then
  cat "$errors" >&2
  status=1
fi
rm -f "$errors"
[ $status -eq 0 ] || exit 1
exec "$@"

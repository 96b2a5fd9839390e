# Writes the site's service worker (sw.js.in beside this file) once the site
# is built: the list of its files and the build's name, the game's version and
# a digest of those files.
#
#   cmake -DSITE=FOLDER -DVERSION=X.Y.Z -DFILES="a;b" -DTEMPLATE=sw.js.in -P worker.cmake
set(digests "")
set(quoted "\".\"")
foreach(file IN LISTS FILES)
  file(SHA256 "${SITE}/${file}" digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 12 digest)
set(GRIDFALL_BUILD "${VERSION}-${digest}")
set(GRIDFALL_FILES "${quoted}")
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)

# The web build, with Debian's Emscripten: the same game compiled to
# WebAssembly, shown by the web host on a page of our own. Configure it with
# emcmake; the result is a static site: the page (index.html, loader.js,
# touch.js, film.js and page.js), the game (gridfall.js and gridfall.wasm), and what
# lets it be installed and played offline (the manifest, the icons and the
# service worker sw.js).

set(GRIDFALL_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the web build puts the site")
# The site's icons are the desktop entry's, drawn by the native build's tool
# (tools/gridfall_icon.cpp), which tools/web.sh builds first.
set(GRIDFALL_ICON_TOOL "" CACHE FILEPATH "The native gridfall_icon that draws the site's icons")
if(NOT GRIDFALL_ICON_TOOL)
  message(FATAL_ERROR "the web build needs -DGRIDFALL_ICON_TOOL=PATH, the native build's "
                      "gridfall_icon (tools/web.sh builds it and passes it)")
endif()

# No C++ exceptions: a run stopped inside the game ends where it stands and
# leaves the game's frames for good (platform/pc/stop.h), and the program is
# dropped. Emscripten's exceptions go out to JavaScript and back at every call
# that might throw (over a third of the WebAssembly, and time at every frame);
# WebAssembly's own (-fwasm-exceptions) are beyond Debian's Binaryen's
# Asyncify.
add_compile_options(-fno-exceptions)
add_link_options(-fno-exceptions)

# The tools that find what Asyncify is to instrument (waits.mjs).
find_program(GRIDFALL_WASM_OPT wasm-opt REQUIRED)
find_program(GRIDFALL_WASM_DIS wasm-dis REQUIRED)
find_program(GRIDFALL_NODE node REQUIRED)

# Emscripten's JavaScript optimiser needs acorn, which Debian keeps there.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

function(gridfall_web_site target)
  set(web ${CMAKE_SOURCE_DIR}/platform/hosts/web)
  set(options
    # The host's side in the page.
    --js-library ${web}/library.js
    # The browser compiles the script while it downloads.
    --extern-pre-js ${web}/hints.js
    # Each game is an instance of its own, made by createGridfall().
    -sMODULARIZE
    -sEXPORT_NAME=createGridfall
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH
    -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,lengthBytesUTF8
    # What the page asks of the run (page.cpp, web.cpp), which nothing else
    # calls.
    -sEXPORTED_FUNCTIONS=_main,_gridfall_frames_done,_gridfall_screen_text,_gridfall_check_keys,_gridfall_key_name,_malloc,_free)
  # The game's waits (a key, a pause, the pace) give the browser back its
  # thread and come back when they are over: Asyncify unwinds and rewinds the
  # functions that can be on the stack then, and only those. The program is
  # linked once without it, with the functions' names, for waits.mjs to find
  # them in its call graph.
  set(calls ${CMAKE_BINARY_DIR}/calls)
  add_executable(${target}_calls ${CMAKE_SOURCE_DIR}/platform/main.cpp)
  target_link_libraries(${target}_calls PRIVATE gridfall_game gridfall_platform)
  set_target_properties(${target}_calls PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${calls} SUFFIX .js
    LINK_DEPENDS ${web}/library.js)
  target_link_options(${target}_calls PRIVATE ${options} --profiling-funcs)
  add_custom_command(OUTPUT ${calls}/waits.txt ${calls}/imports.txt
    COMMAND ${GRIDFALL_NODE} ${web}/waits.mjs ${GRIDFALL_WASM_OPT} ${GRIDFALL_WASM_DIS}
            ${calls}/${target}_calls.wasm ${calls}/waits.txt ${calls}/imports.txt
    DEPENDS ${target}_calls ${web}/waits.mjs
    COMMENT "Finding the functions that wait")
  add_custom_target(${target}_waits DEPENDS ${calls}/waits.txt)
  add_dependencies(${target} ${target}_waits)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${GRIDFALL_WEB_SITE}
    SUFFIX .js
    LINK_DEPENDS "${calls}/waits.txt;${calls}/imports.txt;${web}/index.html;${web}/loader.js;${web}/touch.js;${web}/film.js;${web}/page.js;${web}/library.js;${web}/hints.js;${web}/manifest.webmanifest;${web}/sw.js.in;${web}/worker.cmake")
  target_link_options(${target} PRIVATE ${options}
    -sASYNCIFY
    -sASYNCIFY_IMPORTS=@${calls}/imports.txt
    -sASYNCIFY_IGNORE_INDIRECT
    -sASYNCIFY_ADD=@${calls}/waits.txt
    -sASYNCIFY_STACK_SIZE=65536)
  # The favicon, the home screen's icon and the manifest's three (the last
  # one for a home screen that cuts icons to a shape of its own).
  set(sizes 32 180 192 512 maskable-512)
  set(icons)
  foreach(size IN LISTS sizes)
    list(APPEND icons ${GRIDFALL_WEB_SITE}/icons/gridfall-${size}.png)
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GRIDFALL_WEB_SITE}/icons
    COMMAND ${GRIDFALL_ICON_TOOL} ${GRIDFALL_WEB_SITE}/icons ${sizes}
    DEPENDS ${GRIDFALL_ICON_TOOL}
    COMMENT "Drawing the site's icons")
  add_custom_target(gridfall_site_icons DEPENDS ${icons})
  add_dependencies(${target} gridfall_site_icons)
  # The page goes beside the script as it is; the service worker, last, keeps
  # every file of the site.
  set(pages index.html loader.js touch.js film.js page.js manifest.webmanifest)
  set(files ${pages} gridfall.js gridfall.wasm)
  foreach(size IN LISTS sizes)
    list(APPEND files icons/gridfall-${size}.png)
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${pages} ${GRIDFALL_WEB_SITE}
    COMMAND ${CMAKE_COMMAND} -DSITE=${GRIDFALL_WEB_SITE} -DVERSION=${PROJECT_VERSION}
            "-DFILES=${files}" -DTEMPLATE=${web}/sw.js.in -P ${web}/worker.cmake
    WORKING_DIRECTORY ${web}
    VERBATIM)
endfunction()

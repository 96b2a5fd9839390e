# Cross-compiling for 64-bit Windows with Debian's MinGW-w64, in its POSIX
# thread model (std::thread, std::mutex and the rest through winpthreads).
# GRIDFALL_WINDOWS_DEPS names the folder where tools/windows.sh built SDL2,
# libpng and zlib for Windows; they are found there and nowhere else.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_AR ${triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triplet}-gcc-ranlib-posix CACHE FILEPATH "")

set(GRIDFALL_WINDOWS_DEPS "" CACHE PATH "Where SDL2, libpng and zlib are built for Windows")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GRIDFALL_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet} ${GRIDFALL_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the Windows libraries' .pc files alone.
if(GRIDFALL_WINDOWS_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${GRIDFALL_WINDOWS_DEPS}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# The C and C++ run-times and winpthreads go into the program, so that it
# needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

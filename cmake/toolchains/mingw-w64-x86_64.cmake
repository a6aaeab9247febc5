# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread model, for std::thread
# and std::mutex). The programs it builds run here under Wine (wine-run beside this file).
#
# PICTAVO_WINDOWS_PREFIX: where the Windows builds of the third-party libraries are installed
# (third_party/windows); their pkg-config files, and mingw-w64's own, are the only ones seen.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(pictavo_mingw_triple x86_64-w64-mingw32)
set(pictavo_mingw_root /usr/${pictavo_mingw_triple})

set(CMAKE_C_COMPILER ${pictavo_mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${pictavo_mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${pictavo_mingw_triple}-windres)
set(CMAKE_AR ${pictavo_mingw_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${pictavo_mingw_triple}-gcc-ranlib-posix CACHE FILEPATH "")

# The try_compile projects of the configure step read this file again: hand the prefix on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PICTAVO_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${pictavo_mingw_root})
if(PICTAVO_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${PICTAVO_WINDOWS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the Windows libraries only, never from this machine's packages.
set(pictavo_pkg_config_dirs ${pictavo_mingw_root}/lib/pkgconfig)
if(PICTAVO_WINDOWS_PREFIX)
  list(PREPEND pictavo_pkg_config_dirs ${PICTAVO_WINDOWS_PREFIX}/lib/pkgconfig)
endif()
list(JOIN pictavo_pkg_config_dirs ":" pictavo_pkg_config_libdir)
set(ENV{PKG_CONFIG_LIBDIR} "${pictavo_pkg_config_libdir}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF)

# Self-contained programs: the C and C++ runtimes and the libraries linked in, so that Wine (or
# a user's machine) needs no mingw-w64 DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_PROJECT_INCLUDE ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-static-libraries.cmake)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# The build's test programs run under Wine, in the Wine folder of the build (wine-session).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run ${CMAKE_BINARY_DIR}/wine)

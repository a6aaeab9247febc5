# Read after every project() of a cross build (the toolchain file names it here, since the
# platform's own defaults come later than the toolchain file): find_library takes static
# archives only, never the import library of a DLL (mingw-w64's libz.dll.a, for zlib1.dll),
# so that the programs need no DLL that Windows lacks. The system DLLs' import libraries are
# plain .a files and are found as before.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# A build folder configured before this rule keeps pkg-config's libraries in its cache: those
# that are import libraries are looked up again.
get_cmake_property(pictavo_cached CACHE_VARIABLES)
foreach(pictavo_entry IN LISTS pictavo_cached)
  if(pictavo_entry MATCHES "^pkgcfg_lib_" AND "${${pictavo_entry}}" MATCHES "\\.dll\\.a$")
    unset(${pictavo_entry} CACHE)
  endif()
endforeach()

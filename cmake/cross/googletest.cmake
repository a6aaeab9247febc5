# A cross build compiles GoogleTest from Debian's sources (package googletest) with its own
# compiler; its own project names the targets as the host package does (GTest::gtest, ...).
set(pictavo_googletest_src /usr/src/googletest)
if(NOT EXISTS ${pictavo_googletest_src}/CMakeLists.txt)
  message(FATAL_ERROR "${pictavo_googletest_src} not found (Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${pictavo_googletest_src} ${CMAKE_BINARY_DIR}/cross/googletest EXCLUDE_FROM_ALL SYSTEM)

# nlohmann/json is header-only: a cross build uses this machine's headers through a folder that
# holds nothing but them, since the package's own CMake files would put all of /usr/include (the
# host's C library) on the cross compiler's path.
find_path(pictavo_nlohmann_root nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT pictavo_nlohmann_root)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(pictavo_nlohmann_dir ${CMAKE_BINARY_DIR}/cross/nlohmann_json)
file(MAKE_DIRECTORY ${pictavo_nlohmann_dir})
file(CREATE_LINK ${pictavo_nlohmann_root}/nlohmann ${pictavo_nlohmann_dir}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${pictavo_nlohmann_dir})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

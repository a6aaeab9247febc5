# Included by native/CMakeLists.txt when cross-compiling: the tools the build runs are built by
# a build of their own with this machine's compiler (no toolchain file), and run from there.
include(ExternalProject)
set(pictavo_host_tools_dir ${CMAKE_BINARY_DIR}/host_tools)
set(PICTAVO_EMBED_PAGES_TOOL ${pictavo_host_tools_dir}/bin/pictavo_embed_pages)
set(PICTAVO_ICON_FILES_TOOL ${pictavo_host_tools_dir}/bin/pictavo_icon_files)
set(PICTAVO_HOST_TOOLS pictavo_host_tools)
ExternalProject_Add(pictavo_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${pictavo_host_tools_dir}
  CMAKE_ARGS -DPICTAVO_HOST_TOOLS_ONLY=ON -DPICTAVO_TESTS=OFF -DPICTAVO_BENCH=OFF -DCMAKE_BUILD_TYPE=Release
             -DPICTAVO_WERROR=${PICTAVO_WERROR}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON  # its own build decides what is out of date
  BUILD_BYPRODUCTS ${PICTAVO_EMBED_PAGES_TOOL} ${PICTAVO_ICON_FILES_TOOL})

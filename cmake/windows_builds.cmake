# Cross-builds the Windows exes in trees of their own below this one, so that
# one build and one test run cover every target.
include(ExternalProject)

set(OPENPROBE_WINE /usr/lib/wine/wine64 CACHE FILEPATH "Wine's loader, which runs the 64-bit exe")

foreach(arch IN ITEMS i686 x86_64)
  set(tree ${PROJECT_BINARY_DIR}/windows-${arch})
  # The scripted dialog is run under Wine, so only the 64-bit tree needs it.
  if(arch STREQUAL x86_64)
    set(testing ${BUILD_TESTING})
  else()
    set(testing OFF)
  endif()
  ExternalProject_Add(windows-${arch}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${tree}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-${arch}.cmake
      -DCMAKE_BUILD_TYPE=Release
      -DBUILD_TESTING=${testing}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${tree}/src/openprobe.exe)
  set(OPENPROBE_WINDOWS_TREE_${arch} ${tree})
endforeach()

# Trees of their own below this one, for what this tree's settings cannot
# build: the Windows exes (MinGW), the fuzz target (clang) and the native suite
# under the sanitizers. One build and one test run then cover every target.
include(ExternalProject)

function(openprobe_subbuild name)
  ExternalProject_Add(${name}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/${name}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
               ${ARGN}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endfunction()

if(OPENPROBE_WINDOWS_BUILDS)
  set(OPENPROBE_WINE /usr/lib/wine/wine64 CACHE FILEPATH "Wine's loader, which runs the 64-bit exe")
  set(OPENPROBE_WINE32 /usr/lib/wine/wine CACHE FILEPATH "32-bit Wine's loader, which runs the 32-bit exe")
  set(OPENPROBE_QEMU_I386 ${PROJECT_BINARY_DIR}/qemu-i386 CACHE PATH
      "The folder scripts/install-wine32 unpacked qemu-i386 into")
  # Each tree builds the scripted dialog too, which the loop tests run under Wine.
  openprobe_subbuild(windows-i686 -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-i686.cmake
                     -DBUILD_TESTING=${BUILD_TESTING})
  openprobe_subbuild(windows-x86_64 -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
                     -DBUILD_TESTING=${BUILD_TESTING})
endif()

if(OPENPROBE_FUZZ AND OPENPROBE_TERMINAL AND NOT openprobe_fuzz_here)
  openprobe_subbuild(fuzz -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DOPENPROBE_FUZZ=ON -DCMAKE_CXX_FLAGS=-g)
endif()

if(OPENPROBE_SANITIZE)
  # -O1 keeps the reports' lines and frames and builds in half the time of -O3.
  openprobe_subbuild(sanitize -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} -DBUILD_TESTING=ON
                     "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize-recover=undefined"
                     "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g -fno-omit-frame-pointer")
endif()

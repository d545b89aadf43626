# Cross-compiling for WebAssembly with WASI: Debian's clang with wasi-libc and the wasm32
# builds of libc++ and libc++abi as the sysroot. Programs built here run under node's WASI
# (tools/wasi-run.mjs), which is also how ctest runs them.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake knows no WASI platform of its own; cmake/Platform/WASI.cmake describes it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

find_program(KESTRIVO_WASI_CLANG NAMES clang++-14 clang++ REQUIRED)
set(CMAKE_CXX_COMPILER ${KESTRIVO_WASI_CLANG})
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)

# wasi-libc puts its headers under /usr/include/wasm32-wasi and its libraries under
# /usr/lib/wasm32-wasi, which clang finds for this target on its own.

# The wasm32 libc++abi is built without exception support.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
# The C library comes with its debug information, which the page would have to download.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--strip-debug")

find_program(KESTRIVO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRIVO_NODE} ${CMAKE_CURRENT_LIST_DIR}/../tools/wasi-run.mjs)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

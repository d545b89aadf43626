# Every option and cache setting of the project, read before anything else is configured.
# The presets (CMakePresets.json) choose among them; `cmake -D NAME=VALUE` sets one by
# hand.

# The target. The WebAssembly build (toolchain cmake/wasm32-wasi.cmake) has a platform layer
# of its own, no exceptions and no package.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
  set(KESTRIVO_WASI ON)
else()
  set(KESTRIVO_WASI OFF)
endif()

# ---- What is built --------------------------------------------------------------------
option(KESTRIVO_BUILD_TESTS "Build the test suite" ON)
option(KESTRIVO_BUILD_BENCH "Build the micro-benchmarks (needs Google Benchmark)" OFF)
option(KESTRIVO_BUILD_FUZZ "Build the libFuzzer targets (needs clang++)" OFF)
# Minutes on every core: off unless asked for.
option(KESTRIVO_BUILD_EXHAUSTIVE "Build the check of every float through the numeric picture"
       OFF)
# Each is a whole optimised build of its own: only the `test` preset turns them on.
option(KESTRIVO_TEST_REBUILDS "Test the source archive and the repeatability of release builds"
       OFF)

# ---- How it is built ------------------------------------------------------------------
option(KESTRIVO_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
# The report loop calls into every module of the library once per gem: optimised builds
# inline across the library's files.
option(KESTRIVO_IPO "Link-time optimisation across the library in Release builds" ON)
# The exact decimal arithmetic of the numeric field takes the compiler's 128-bit integers
# where it has them, and two 64-bit halves elsewhere (32-bit targets). ON takes the halves
# everywhere, so that a native build can check them on every float.
option(KESTRIVO_PORTABLE_INT128 "Use the portable 128-bit integers even where the compiler has its own"
       OFF)

# ---- What the tests use ---------------------------------------------------------------
# A cross build has no GoogleTest library for its target on the build machine: it builds
# one from the sources, for the target (Debian's googletest package puts them in
# /usr/src/googletest). A build without tests names no GoogleTest at all.
if(KESTRIVO_BUILD_TESTS)
  set(KESTRIVO_GTEST_SOURCE_DIR "" CACHE PATH
      "Build GoogleTest from these sources instead of finding it")
endif()
# The native tool whose bytes a cross build and the WebAssembly build are compared with.
# The WebAssembly checks always compare, by default with the test preset's tool; a cross
# build without one only warns.
if(KESTRIVO_WASI)
  set(native_tool "${PROJECT_SOURCE_DIR}/build/test/kestrivo")
else()
  set(native_tool "")
endif()
set(KESTRIVO_NATIVE_TOOL "${native_tool}" CACHE FILEPATH
    "The native tool that a cross or WebAssembly build is compared with")
unset(native_tool)
set(KESTRIVO_FUZZ_SECONDS 10 CACHE STRING "How long the ctest run of each fuzz target fuzzes")

# 64-bit ARM Linux with Debian's cross compilers (g++-aarch64-linux-gnu). The tests run
# under user-mode emulation (qemu-aarch64 from qemu-user), with the cross C library's
# directory as the root in which the emulator looks for the dynamic loader.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(KESTRIVO_CROSS_ROOT /usr/aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and headers come from the cross root only; programs (python3, the emulator)
# from the build machine.
set(CMAKE_FIND_ROOT_PATH ${KESTRIVO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${KESTRIVO_CROSS_ROOT})

# What every Linux cross build with Debian's cross compilers shares: the compilers of the
# target's triple (KESTRIVO_CROSS_TRIPLE, set by the toolchain file that includes this
# one) and the cross C library's directory, /usr/<triple>, as the root of libraries and
# headers; programs (python3, the emulator) come from the build machine. That directory is
# also the root in which user-mode emulation (qemu-user) looks for the dynamic loader.
set(CMAKE_SYSTEM_NAME Linux)

set(KESTRIVO_CROSS_ROOT /usr/${KESTRIVO_CROSS_TRIPLE})
set(CMAKE_C_COMPILER ${KESTRIVO_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${KESTRIVO_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH ${KESTRIVO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

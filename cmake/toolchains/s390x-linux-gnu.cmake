# 64-bit IBM Z Linux (s390x), the big-endian machine among the builds, with Debian's cross
# compilers (g++-s390x-linux-gnu). The tests run under user-mode emulation (qemu-s390x
# from qemu-user).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(KESTRIVO_CROSS_TRIPLE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L ${KESTRIVO_CROSS_ROOT})

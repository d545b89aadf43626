# 64-bit ARM Linux with Debian's cross compilers (g++-aarch64-linux-gnu). The tests run
# under user-mode emulation (qemu-aarch64 from qemu-user).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(KESTRIVO_CROSS_TRIPLE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${KESTRIVO_CROSS_ROOT})

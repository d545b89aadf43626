# 32-bit ARM Linux with hardware floating point (armhf: ARMv7-A, VFPv3, the hard-float
# calling convention), the system of the small 32-bit ARM boards, with Debian's cross
# compilers (g++-arm-linux-gnueabihf). The tests run under user-mode emulation (qemu-arm
# from qemu-user).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(KESTRIVO_CROSS_TRIPLE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${KESTRIVO_CROSS_ROOT})

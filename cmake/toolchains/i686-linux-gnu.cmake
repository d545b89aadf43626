# 32-bit x86 Linux with Debian's cross compilers (g++-i686-linux-gnu). Its floating point
# is SSE2's (-msse2 -mfpmath=sse), IEEE single and double as on the other targets; the
# compiler's default, the x87 unit, keeps intermediate results in extended precision.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KESTRIVO_CROSS_TRIPLE i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# A 64-bit x86 kernel that runs 32-bit programs runs the tests natively, through the cross
# C library's dynamic loader (the programs ask for /lib/ld-linux.so.2, which a machine
# without the i386 C library lacks); where it cannot, they run under qemu-i386. There
# (qemu 7.2) a report that hands its blocks to the writer thread stalls: one emulated
# thread spins while the other waits on a lock of qemu's own, so the long comparisons pass
# their deadlines.
set(cross_loader ${KESTRIVO_CROSS_ROOT}/lib/ld-linux.so.2)
execute_process(COMMAND ${cross_loader} --help RESULT_VARIABLE loader_status
                OUTPUT_QUIET ERROR_QUIET)
if(loader_status EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_loader} --library-path ${KESTRIVO_CROSS_ROOT}/lib)
else()
  message(WARNING "This kernel runs no 32-bit x86 program: the tests run under qemu-i386, "
                  "where the long runs with a writer thread do not finish")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L ${KESTRIVO_CROSS_ROOT})
endif()
unset(loader_status)
unset(cross_loader)

# How the optimised tool links the runtimes of C++ and of the maths library.
include(CheckLinkerFlag)

# The C++ runtime linked into the optimised tool: loading the shared one was most of the
# time a short run takes. The C library stays shared, so faketime can still set the clock.
# All that runtime takes from the shared maths library are the two functions of the
# rounding mode, which its float-to-text conversion saves and restores; loading that
# library for them took a tenth of a short run. On GNU/Linux they are linked in from the
# static maths library, where the system has one, and the shared one is left out.
#
# Sets `result_variable` in the caller's scope to a condition (a generator expression, or
# 0), true where the tool needs no shared library but the C library: for the package test.
function(kestrivo_link_runtimes target result_variable)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(loads_c_library_alone 0)
  if(NOT KESTRIVO_WASI AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_link_options(${target} PRIVATE "$<${optimised}:-static-libstdc++;-static-libgcc>")
    if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
      # The check links the two functions themselves: on 32-bit x86 the static library's
      # fesetround asks the dynamic loader's private data whether the processor has SSE,
      # which a dynamically linked program cannot reach, and the shared library is kept.
      set(static_maths "LINKER:-u,fegetround,-u,fesetround;-l:libm.a")
      check_linker_flag(CXX "${static_maths}" KESTRIVO_HAVE_STATIC_MATHS)
      if(KESTRIVO_HAVE_STATIC_MATHS)
        target_link_options(${target} PRIVATE
          "$<${optimised}:${static_maths};LINKER:--as-needed>")
        set(loads_c_library_alone ${optimised})
      endif()
    endif()
  endif()
  set(${result_variable} ${loads_c_library_alone} PARENT_SCOPE)
endfunction()

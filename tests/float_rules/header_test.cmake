# src/float_rules.h compiled alone, with each flag that the compiler announces by a
# macro: the compile must stop and say why, naming the flag to drop or the one to use. With
# harmless flags it must compile.
#
#   cmake -DCXX=g++ -DCOMPILER_ID=GNU -DX86=ON -DHEADER=src/float_rules.h \
#         -P tests/float_rules/header_test.cmake

set(failures 0)

# $1: the flags; $2: what the message must name, or "" where the compile must pass.
function(expect flags named)
  separate_arguments(words UNIX_COMMAND "${flags}")
  execute_process(COMMAND ${CXX} -std=c++20 ${words} -fsyntax-only -x c++ ${HEADER}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(problem "")
  if(named STREQUAL "")
    if(NOT status EQUAL 0)
      set(problem "does not compile")
    endif()
  elseif(status EQUAL 0)
    set(problem "compiles, and should stop")
  elseif(NOT output MATCHES "KESTRIVO needs [^\n]*${named}")
    set(problem "stops without a message naming ${named}")
  endif()
  if(NOT problem STREQUAL "")
    message(SEND_ERROR "'${flags}': the header ${problem}:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

expect("" "")
expect("-O3 -fno-fast-math -fsigned-zeros -fno-math-errno" "")
expect("-ffast-math" "-ffast-math")
expect("-Ofast" "-Ofast")
expect("-ffinite-math-only" "-ffinite-math-only")
if(COMPILER_ID STREQUAL "GNU")
  # gcc announces three more; for clang the configure step reads the flags instead.
  expect("-funsafe-math-optimizations" "-funsafe-math-optimizations")
  expect("-freciprocal-math" "-freciprocal-math")
  expect("-fno-signed-zeros" "-fno-signed-zeros")
  # gcc takes -fassociative-math only where signed zeros and traps may be ignored.
  expect("-fassociative-math -fno-signed-zeros -fno-trapping-math" "-fassociative-math")
elseif(COMPILER_ID MATCHES "Clang")
  expect("-ffp-model=fast" "-ffast-math")
endif()
if(X86)
  # 32-bit x86 computes with the x87 unit unless told otherwise; the header includes
  # nothing, so no 32-bit libraries are needed to compile it.
  expect("-m32" "-mfpmath=sse")
  expect("-m32 -msse2 -mfpmath=sse" "")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases failed")
endif()
message(STATUS "${CXX}: src/float_rules.h stops every build that bends the float rules.")

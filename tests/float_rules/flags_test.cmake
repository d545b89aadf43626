# The configure step's reading of the build flags (kestrivo_float_flags_refused in
# cmake/arithmetic.cmake), on a table of flags: the flags each one refuses, or none.
#
#   cmake -P tests/float_rules/flags_test.cmake

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/arithmetic.cmake)

set(failures 0)

# $1: the compile flags; $2: the link flags; $3: what is refused, ";"-separated, "" for
# nothing.
function(expect compile link expected)
  set(CMAKE_CXX_FLAGS "${compile}")
  set(CMAKE_EXE_LINKER_FLAGS "${link}")
  kestrivo_float_flags_refused(refused CMAKE_CXX_FLAGS CMAKE_EXE_LINKER_FLAGS)
  if(NOT refused STREQUAL expected)
    message(SEND_ERROR "flags '${compile}' / '${link}': refused '${refused}', expected '${expected}'")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(C "(in CMAKE_CXX_FLAGS)")
set(L "(in CMAKE_EXE_LINKER_FLAGS)")

# Each flag that bends the rules, alone and among harmless ones.
expect("-ffast-math" "" "-ffast-math ${C}")
expect("-O2 -Ofast -g" "" "-Ofast ${C}")
expect("-ffinite-math-only" "" "-ffinite-math-only ${C}")
expect("-funsafe-math-optimizations" "" "-funsafe-math-optimizations ${C}")
expect("-fassociative-math" "" "-fassociative-math ${C}")
expect("-freciprocal-math" "" "-freciprocal-math ${C}")
expect("-Wall -fno-signed-zeros" "" "-fno-signed-zeros ${C}")
# Linking -ffast-math or -mdaz-ftz brings the start-up code that flushes subnormals to zero.
expect("-O2" "-ffast-math" "-ffast-math ${L}")
expect("" "-mdaz-ftz" "-mdaz-ftz ${L}")
# Two at once: both named, in the order of the rules.
expect("-fno-signed-zeros -Ofast" "" "-Ofast ${C};-fno-signed-zeros ${C}")

# Harmless flags, and the rules' own defaults said aloud.
expect("" "" "")
expect("-O3 -g -march=native -fno-math-errno -fno-trapping-math" "-static" "")
expect("-fsigned-zeros -fno-fast-math -fno-finite-math-only" "" "")
expect("-fsanitize=address,undefined -fno-sanitize-recover=all" "-fsanitize=address,undefined" "")
# A later flag undoes an earlier one.
expect("-Ofast -O2" "" "")
expect("-ffast-math -fno-fast-math" "" "")
expect("-Ofast -fno-fast-math" "" "")
expect("-fno-signed-zeros -fsigned-zeros" "" "")
expect("-funsafe-math-optimizations -fno-unsafe-math-optimizations" "" "")
expect("-freciprocal-math -fno-reciprocal-math -fassociative-math -fno-associative-math" "" "")
expect("" "-mdaz-ftz -mno-daz-ftz" "")
# ...but only what it undoes: -ffast-math is more than the rules named after it, and -O2
# does not undo -ffast-math.
expect("-ffast-math -fno-finite-math-only -fsigned-zeros" "" "-ffast-math ${C}")
expect("-ffast-math -O2" "" "-ffast-math ${C}")
expect("-funsafe-math-optimizations -fsigned-zeros" "" "-funsafe-math-optimizations ${C}")
expect("-funsafe-math-optimizations -fno-associative-math" "" "-funsafe-math-optimizations ${C}")
# A flag that merely contains a refused one's name is another flag.
expect("-DNAME=-ffast-math -ffast-math-please" "" "")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases failed")
endif()
message(STATUS "The flags that bend the float rules are refused, and only they.")

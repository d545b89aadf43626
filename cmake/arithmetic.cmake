# The arithmetic that every figure of the report rests on, the same for every target:
# IEEE single and double precision exactly as the standard rounds them, and 128-bit
# integers for the exact decimals. Included by the project, and by the tests of the
# float rules (tests/float_rules/), which also read this file in script mode.

set(KESTRIVO_FLOAT_RULES_HEADER "${CMAKE_CURRENT_LIST_DIR}/../src/float_rules.h")
cmake_path(NORMAL_PATH KESTRIVO_FLOAT_RULES_HEADER)

# The flags that bend the float rules, from the variables named after `result_variable`
# (the words of all of them in that order, as the compiler reads them): sets
# `result_variable` to a list of "FLAG (in VARIABLE)", empty when the rules hold. A later
# flag undoes an earlier one, as with the compiler: `-Ofast -O2` and
# `-ffast-math -fno-fast-math` are harmless. Compilers announce some of these flags by a
# macro (src/float_rules.h stops the compile), but clang names -funsafe-math-optimizations,
# -fassociative-math, -freciprocal-math and -fno-signed-zeros by none, and no compile sees
# the fast-math start-up code (crtfastmath.o, which flushes subnormal values to zero) that
# -ffast-math, -Ofast, -funsafe-math-optimizations or -mdaz-ftz link in.
function(kestrivo_float_flags_refused result_variable)
  # What each rule holds: the flag that broke it, with its variable, or nothing.
  # `fastmath` stands for all that -ffast-math does beyond the four named rules.
  set(rules ofast fastmath finite associative reciprocal signedzeros daz)
  set(fast_math_rules fastmath finite associative reciprocal signedzeros)
  set(unsafe_rules associative reciprocal signedzeros)
  foreach(rule IN LISTS rules)
    set(broken_${rule} "")
  endforeach()
  foreach(variable IN LISTS ARGN)
    separate_arguments(words UNIX_COMMAND "${${variable}}")
    foreach(word IN LISTS words)
      set(breaks "")
      set(mends "")
      if(word STREQUAL "-Ofast")
        set(breaks ofast)
      elseif(word MATCHES "^-O")
        set(mends ofast)
      elseif(word STREQUAL "-ffast-math")
        set(breaks ${fast_math_rules})
      elseif(word STREQUAL "-fno-fast-math")
        set(mends ofast ${fast_math_rules})
      elseif(word STREQUAL "-funsafe-math-optimizations")
        set(breaks ${unsafe_rules})
      elseif(word STREQUAL "-fno-unsafe-math-optimizations")
        set(mends ${unsafe_rules})
      elseif(word MATCHES "^-f(no-)?(finite-math-only|associative-math|reciprocal-math)$")
        set(negated "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "-.*" "" rule "${CMAKE_MATCH_2}")
        if(negated)
          set(mends ${rule})
        else()
          set(breaks ${rule})
        endif()
      elseif(word STREQUAL "-fno-signed-zeros")
        set(breaks signedzeros)
      elseif(word STREQUAL "-fsigned-zeros")
        set(mends signedzeros)
      elseif(word STREQUAL "-mdaz-ftz")
        set(breaks daz)
      elseif(word STREQUAL "-mno-daz-ftz")
        set(mends daz)
      endif()
      foreach(rule IN LISTS breaks)
        set(broken_${rule} "${word} (in ${variable})")
      endforeach()
      foreach(rule IN LISTS mends)
        set(broken_${rule} "")
      endforeach()
    endforeach()
  endforeach()
  set(refused "")
  foreach(rule IN LISTS rules)
    if(NOT broken_${rule} STREQUAL "")
      list(APPEND refused "${broken_${rule}}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES refused)
  set(${result_variable} "${refused}" PARENT_SCOPE)
endfunction()

set(KESTRIVO_FLOAT_RULES_WHY
    "KESTRIVO's reports depend on exact IEEE single- and double-precision arithmetic: every \
operation rounded as the standard says, minus zero, infinities, NaNs and subnormal values \
kept.")

# Stops the configure step where the build's flags, for any of its configurations, bend
# the float rules.
function(kestrivo_refuse_float_flags)
  # The flags of each configuration: _RELEASE and the like, or none without a build type.
  set(suffixes "")
  foreach(configuration IN LISTS CMAKE_CONFIGURATION_TYPES CMAKE_BUILD_TYPE)
    string(TOUPPER "_${configuration}" suffix)
    list(APPEND suffixes ${suffix})
  endforeach()
  if(NOT suffixes)
    set(suffixes NONE)
  endif()
  set(refused "")
  foreach(suffix IN LISTS suffixes)
    set(compile_flags CMAKE_CXX_FLAGS)
    set(link_flags CMAKE_EXE_LINKER_FLAGS)
    if(NOT suffix STREQUAL "NONE")
      list(APPEND compile_flags CMAKE_CXX_FLAGS${suffix})
      list(APPEND link_flags CMAKE_EXE_LINKER_FLAGS${suffix})
    endif()
    # A compile reads the compile flags; a link reads those and then the link flags.
    kestrivo_float_flags_refused(by_compile ${compile_flags})
    kestrivo_float_flags_refused(by_link ${compile_flags} ${link_flags})
    list(APPEND refused ${by_compile} ${by_link})
  endforeach()
  list(REMOVE_DUPLICATES refused)
  if(refused)
    list(JOIN refused ", " refused)
    message(FATAL_ERROR "The build flags ask for ${refused}. ${KESTRIVO_FLOAT_RULES_WHY} "
                        "These flags let the compiler change that: configure again without "
                        "them.")
  endif()
endfunction()

# Compiles src/float_rules.h with the build's flags, so that what the compiler announces by
# a macro (fast maths however it was asked for, x87 floats) stops the configure step, not
# the middle of the build. Once for each compiler and set of flags.
function(kestrivo_probe_float_rules)
  set(configuration "${CMAKE_BUILD_TYPE}")
  string(TOUPPER "${configuration}" suffix)
  set(key "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${suffix}}")
  if(DEFINED CACHE{KESTRIVO_FLOAT_RULES_PROBED} AND KESTRIVO_FLOAT_RULES_PROBED STREQUAL key)
    return()
  endif()
  set(probe "${CMAKE_BINARY_DIR}/CMakeFiles/float-rules-probe.cpp")
  file(CONFIGURE OUTPUT "${probe}" CONTENT "#include \"${KESTRIVO_FLOAT_RULES_HEADER}\"\n")
  # Compiled only: the link is the flags' part (kestrivo_refuse_float_flags).
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${configuration}")
  try_compile(rules_hold "${CMAKE_BINARY_DIR}/CMakeFiles/float-rules-probe" SOURCES "${probe}"
              CXX_STANDARD 20 OUTPUT_VARIABLE output)
  if(NOT rules_hold)
    string(REGEX MATCH "KESTRIVO needs [^\"\r\n]*" reason "${output}")
    if(reason STREQUAL "")
      message(FATAL_ERROR "src/float_rules.h does not compile with the build's flags:\n${output}")
    endif()
    message(FATAL_ERROR "With the build flags the compiler breaks the float rules: "
                        "${reason}. ${KESTRIVO_FLOAT_RULES_WHY}")
  endif()
  set(KESTRIVO_FLOAT_RULES_PROBED "${key}" CACHE INTERNAL "The flags the float rules were probed with")
endfunction()

# Call once, before the targets: checks the flags and sets the compile options of every
# target below.
function(kestrivo_keep_exact_arithmetic)
  kestrivo_refuse_float_flags()
  kestrivo_probe_float_rules()
  # Every translation unit, the tests' and GoogleTest's too, stops where the compiler's
  # flags break the rules, however they were given.
  add_compile_options("SHELL:-include \"${KESTRIVO_FLOAT_RULES_HEADER}\"")
  # A multiply and an add fused into one instruction round once instead of twice. Compilers
  # for 64-bit ARM do that by default, and every value the tool prints must be the same on
  # every machine: contraction stays off for every target, whatever the compiler.
  add_compile_options(-ffp-contract=off)
  # Every file sees the same 128-bit type (src/report/exact_integers.h), the tests too.
  if(KESTRIVO_PORTABLE_INT128)
    add_compile_definitions(KESTRIVO_PORTABLE_INT128)
  endif()
endfunction()

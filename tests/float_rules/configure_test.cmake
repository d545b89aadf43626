# The configure step against flags that bend the float rules: it stops with the reason, the
# flag and the variable that holds it named, both for a flag that it reads from the
# variables and for one that only the compiler's macros reveal (the compile of
# src/float_rules.h while configuring). Harmless flags configure.
#
#   cmake -DCXX=g++ -DCOMPILER_ID=GNU -DX86=ON -DGENERATOR=Ninja -DWORK=build/x \
#         -P tests/float_rules/configure_test.cmake

set(failures 0)
set(probe ${CMAKE_CURRENT_LIST_DIR}/probe)

# $1: a name for the case; $2: what the message must say, or "" where the configure step
# must pass; the rest: the settings, "NAME=VALUE".
function(expect name says)
  set(folder ${WORK}/${name})
  file(REMOVE_RECURSE ${folder})
  list(TRANSFORM ARGN PREPEND "-D" OUTPUT_VARIABLE settings)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${probe} -B ${folder} -G ${GENERATOR}
                          -DCMAKE_CXX_COMPILER=${CXX} ${settings}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
  set(problem "")
  if(says STREQUAL "")
    if(NOT status EQUAL 0)
      set(problem "stops")
    endif()
  elseif(status EQUAL 0)
    set(problem "passes, and should stop")
  elseif(NOT flat MATCHES "${says}.*exact IEEE")
    set(problem "stops without saying '${says}' and why")
  endif()
  if(NOT problem STREQUAL "")
    message(SEND_ERROR "${name} (${ARGN}): the configure step ${problem}:\n${output}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

set(release CMAKE_BUILD_TYPE=Release)
expect(harmless "" ${release} "CMAKE_CXX_FLAGS=-O2 -fno-math-errno")
# No macro announces it under clang: the configure step reads it from the variable, with
# a build type or without one.
expect(signed_zeros "ask for -fno-signed-zeros \\(in CMAKE_CXX_FLAGS\\)" ${release}
       CMAKE_CXX_FLAGS=-fno-signed-zeros)
expect(no_build_type "ask for -fassociative-math \\(in CMAKE_CXX_FLAGS\\)"
       CMAKE_CXX_FLAGS=-fassociative-math)
expect(per_configuration "ask for -funsafe-math-optimizations \\(in CMAKE_CXX_FLAGS_RELEASE\\)"
       ${release} "CMAKE_CXX_FLAGS_RELEASE=-O3 -funsafe-math-optimizations")
expect(link "ask for -ffast-math \\(in CMAKE_EXE_LINKER_FLAGS\\)" ${release}
       CMAKE_EXE_LINKER_FLAGS=-ffast-math)
# Flags the variables' reading does not know, announced by the compiler.
if(COMPILER_ID STREQUAL "GNU" AND X86)
  expect(x87 "breaks the float rules: .*-msse2 -mfpmath=sse" ${release}
         CMAKE_CXX_FLAGS=-mfpmath=387)
elseif(COMPILER_ID MATCHES "Clang")
  expect(fp_model "breaks the float rules: .*-ffast-math" ${release} CMAKE_CXX_FLAGS=-ffp-model=fast)
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} cases failed")
endif()
message(STATUS "${CXX}: the configure step stops every build whose flags bend the float rules.")

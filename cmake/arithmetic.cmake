# The arithmetic that every figure of the report rests on, the same for every target.

# Call once, before the targets: sets the compile options of every target below.
function(kestrivo_keep_exact_arithmetic)
  # A multiply and an add fused into one instruction round once instead of twice. Compilers
  # for 64-bit ARM do that by default, and every value the tool prints must be the same on
  # every machine: contraction stays off for every target, whatever the compiler.
  add_compile_options(-ffp-contract=off)
  # Every file sees the same 128-bit type (src/report/exact_integers.h), the tests too.
  if(KESTRIVO_PORTABLE_INT128)
    add_compile_definitions(KESTRIVO_PORTABLE_INT128)
  endif()
endfunction()

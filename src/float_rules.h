#pragma once
// The report's figures come from exact IEEE single- and double-precision arithmetic: every
// product, sum and comparison rounded as the standard says, minus zero kept apart, and
// infinities, NaNs and subnormal values what they are. The flags below let the compiler
// change that (reorder sums, replace a division by a product with a reciprocal, take a
// NaN or infinity for impossible, drop the sign of a zero, keep intermediate results in
// wider registers), and the bytes of a report would then depend on the compiler's whims.
// The build force-includes this file into every translation unit (cmake/arithmetic.cmake),
// which also refuses, while configuring, the flags that compilers announce by no macro.

// Each message stays on one line, as the compiler shows it.
// clang-format off
#if defined(__FAST_MATH__)
#error "KESTRIVO needs exact IEEE float arithmetic: build without -ffast-math and -Ofast"
#endif
#if defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "KESTRIVO needs exact IEEE float arithmetic, infinities and NaNs included: build without -ffinite-math-only"
#endif
// gcc names these three; clang does not, and the configure step looks for them instead.
#if defined(__ASSOCIATIVE_MATH__)
#error "KESTRIVO needs exact IEEE float arithmetic: build without -fassociative-math and -funsafe-math-optimizations"
#endif
#if defined(__RECIPROCAL_MATH__)
#error "KESTRIVO needs exact IEEE float arithmetic: build without -freciprocal-math and -funsafe-math-optimizations"
#endif
#if defined(__NO_SIGNED_ZEROS__)
#error "KESTRIVO needs exact IEEE float arithmetic, minus zero included: build without -fno-signed-zeros and -funsafe-math-optimizations"
#endif
// 0: every operation rounds to its own type. The x87 unit of 32-bit x86 keeps results in
// 80-bit registers and rounds them when stored, so a figure depends on register use.
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "KESTRIVO needs each float operation rounded to its own type, which x87 floats do not do: build with -msse2 -mfpmath=sse"
#endif
// clang-format on

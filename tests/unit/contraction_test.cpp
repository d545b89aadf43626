// Floating-point contraction: a multiply and an add fused into one instruction round once
// instead of twice. Compilers for 64-bit ARM fuse by default; the build forbids it.
//
// The tool's own expressions would not change today: its products are exact (a draw,
// 24 bits, times a die's sides; an amount, 24 bits, times 100), and a fused and a separate
// add of an exact product give the same sum, while the tenths of the variation multiply
// and then divide, which no instruction fuses. The test below shows a product that is not
// exact, where fusing changes the value: it fails when a build lets the compiler fuse on a
// machine that can, before a new expression of the tool could meet the same fate.

#include <gtest/gtest.h>

#include <cmath>

namespace kestrivo {
namespace {

// Read through volatile, so the compiler cannot work the sum out while compiling.
volatile double factorA = 1.0 + 0x1p-27;
volatile double factorB = 1.0 - 0x1p-27;
volatile double addend = -1.0;

TEST(FloatingPointContraction, ProductIsRoundedBeforeTheAdd) {
  const double a = factorA;
  const double b = factorB;
  const double c = addend;
  // a * b is 1 - 2^-54, which rounds to 1 in double precision; fused, the sum keeps it.
  EXPECT_EQ(a * b + c, 0.0);
  EXPECT_EQ(std::fma(a, b, c), -0x1p-54) << "the machine's fused multiply-add, for contrast";
}

}  // namespace
}  // namespace kestrivo

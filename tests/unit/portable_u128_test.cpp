// The portable 128-bit integers against known answers everywhere, and against the
// compiler's own `unsigned __int128` wherever it has one, over the values where two
// halves meet (carries, borrows, shifts across the middle) and many random ones.

#include "report/portable_u128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "report/exact_integers.h"

namespace kestrivo {
namespace {

using P = PortableU128;

constexpr P fromHalves(std::uint64_t high, std::uint64_t low) { return (P{high} << 64) | low; }
constexpr std::uint64_t highHalf(P value) { return static_cast<std::uint64_t>(value >> 64); }
constexpr std::uint64_t lowHalf(P value) { return static_cast<std::uint64_t>(value); }
constexpr bool hasHalves(P value, std::uint64_t high, std::uint64_t low) {
  return highHalf(value) == high && lowHalf(value) == low;
}

constexpr std::uint64_t allOnes = ~std::uint64_t{0};

// While compiling, too: the walk's report lines are made by the compiler.
static_assert(hasHalves(P{allOnes} * allOnes, allOnes - 1, 1), "(2^64 - 1)^2");
static_assert(hasHalves(fromHalves(allOnes, allOnes) + 1u, 0, 0), "2^128 wraps to 0");
static_assert(hasHalves(P{0u} - 1u, allOnes, allOnes), "0 - 1 wraps to 2^128 - 1");
static_assert(hasHalves(powersOf<P, 10, 39>()[38], 0x4B3B'4CA8'5A86'C47Au, 0x098A'2240'0000'0000u),
              "10^38");
static_assert(hasHalves(powersOf<P, 5, 45>()[44], 0x47'BF19'673Du, 0xF52E'37F2'4100'11D1u), "5^44");
static_assert(hasHalves(fromHalves(allOnes, allOnes) / 10'000'000'000'000'000'000u, 1,
                        0xD83C'94FB'6D2A'C34Au),
              "(2^128 - 1) / 10^19");
static_assert(fromHalves(allOnes, allOnes) % 10'000'000'000'000'000'000u ==
                  3'374'607'431'768'211'455u,
              "(2^128 - 1) mod 10^19");
static_assert(fromHalves(1, 0) > fromHalves(0, allOnes), "the high half decides");
static_assert(fromHalves(0, 2) < fromHalves(1, 1), "the high half decides first");

#ifdef __SIZEOF_INT128__

__extension__ using Native = unsigned __int128;

constexpr P portableOf(Native value) {
  return fromHalves(static_cast<std::uint64_t>(value >> 64), static_cast<std::uint64_t>(value));
}

void expectSame(P portable, Native native, const char* operation) {
  EXPECT_EQ(highHalf(portable), static_cast<std::uint64_t>(native >> 64)) << operation;
  EXPECT_EQ(lowHalf(portable), static_cast<std::uint64_t>(native)) << operation;
}

void expectSameArithmetic(Native a, Native b) {
  SCOPED_TRACE(testing::Message() << std::hex << "a = " << static_cast<std::uint64_t>(a >> 64)
                                  << ":" << static_cast<std::uint64_t>(a)
                                  << ", b = " << static_cast<std::uint64_t>(b >> 64) << ":"
                                  << static_cast<std::uint64_t>(b));
  const P x = portableOf(a);
  const P y = portableOf(b);
  expectSame(x + y, a + b, "+");
  expectSame(x - y, a - b, "-");
  expectSame(x * y, a * b, "*");
  expectSame(x | y, a | b, "|");
  expectSame(x & y, a & b, "&");
  P product = x;
  product *= y;
  expectSame(product, a * b, "*=");
  P incremented = x;
  expectSame(++incremented, a + 1, "++");
  if (b != 0) {
    // The remainder by way of the quotient: Debian's wasm32 runtime has a 128-bit
    // remainder function (__umodti3) that does not link, built to need a stack guard.
    const Native quotient = a / b;
    expectSame(x / y, quotient, "/");
    expectSame(x % y, a - quotient * b, "%");
  }
  EXPECT_EQ(x == y, a == b);
  EXPECT_EQ(x < y, a < b);
  EXPECT_EQ(x >= y, a >= b);
  EXPECT_EQ(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(a));
}

// Where the halves meet, and the powers the numeric field divides and multiplies by.
std::vector<Native> edgeValues() {
  const Native one = 1;
  std::vector<Native> values = {0,
                                1,
                                2,
                                3,
                                10,
                                0xFFFF'FFFFu,
                                one << 32,
                                (one << 63) - 1,
                                one << 63,
                                allOnes - 1,
                                allOnes,
                                one << 64,
                                (one << 64) + 1,
                                (one << 64) | (one << 63),
                                one << 96,
                                (one << 127) - 1,
                                one << 127,
                                ~Native{0} - 1,
                                ~Native{0}};
  Native power = 1;
  for (int k = 0; k <= 38; ++k, power *= 10) values.push_back(power);
  power = 1;
  for (int k = 0; k <= 44; ++k, power *= 5) values.push_back(power);
  return values;
}

TEST(PortableU128, ArithmeticOfEdgeValuesMatchesTheBuiltInType) {
  const std::vector<Native> values = edgeValues();
  for (const Native a : values)
    for (const Native b : values) expectSameArithmetic(a, b);
}

TEST(PortableU128, ArithmeticOfRandomValuesMatchesTheBuiltInType) {
  std::mt19937_64 random(20261226);
  // Random widths as well as random bits, so that quotients of every length come up.
  auto next = [&random] {
    const Native value = (Native{random()} << 64) | random();
    return value >> (random() % 128);
  };
  for (int i = 0; i < 20000; ++i) expectSameArithmetic(next(), next());
}

TEST(PortableU128, EveryShiftMatchesTheBuiltInType) {
  for (const Native value : edgeValues()) {
    for (int shift = 0; shift < 128; ++shift) {
      SCOPED_TRACE(shift);
      expectSame(portableOf(value) << shift, value << shift, "<<");
      expectSame(portableOf(value) >> shift, value >> shift, ">>");
    }
  }
}

#endif  // __SIZEOF_INT128__

}  // namespace
}  // namespace kestrivo

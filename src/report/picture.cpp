#include "report/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "report/decimal_figure.h"
#include "report/field_memo.h"
#include "report/powers.h"

namespace kestrivo {
namespace {

using u64 = std::uint64_t;
// 10^0 to 10^15.
constexpr auto Pow10 = powersOf<u64, 10, 16>();

constexpr u64 TenTo15 = Pow10[15];

// "00" "01" ... "99": two digits at a time.
constexpr auto DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// ---------------------------------------------------------------------------------------
// The figure rounded for the field, as a run of digits.

// `text[0..count)` without leading zeros stands for that integer x 10^scale; zero has no
// digits.
struct DigitRun {
  std::array<char, 20> text{};
  int count = 0;
  int scale = 0;

  // The digit with place value 10^place, '0' outside the run.
  char at(int place) const {
    const int index = count - 1 - (place - scale);
    return index >= 0 && index < count ? text[static_cast<std::size_t>(index)] : '0';
  }
  // How many digits stand before the point.
  int integerDigits() const { return count == 0 ? 0 : std::max(0, count + scale); }
};

DigitRun digitRunOf(u64 n, int scale) {
  DigitRun run;
  run.scale = scale;
  char reversed[20];
  for (; n != 0; n /= 10) reversed[run.count++] = static_cast<char>('0' + n % 10);
  std::reverse_copy(reversed, reversed + run.count, run.text.begin());
  return run;
}

// Keeps `kept` of the figure's 16 digits (1 to 15), rounding half up on the next one;
// the result may carry to kept + 1 digits.
u64 keepDigits(u64 digits, int kept) {
  const u64 unit = Pow10[static_cast<std::size_t>(16 - kept)];
  return digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
}

// The figure rounded half up to `places` decimal places.
DigitRun roundToPlaces(DecimalFigure figure, int places) {
  const int kept = figure.exponent + places + 1;  // digits of the figure that stay
  if (figure.digits == 0 || kept < 0) return digitRunOf(0, -places);
  if (kept == 0) return digitRunOf(figure.digits >= 5 * TenTo15 ? 1 : 0, -places);
  if (kept >= 16) return digitRunOf(figure.digits, figure.exponent - 15);
  return digitRunOf(keepDigits(figure.digits, kept), -places);
}

// ---------------------------------------------------------------------------------------
// Laying out the field.

char* writeBlanks(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = ' ';
  return out;
}

char* writeIntegerText(char* out, const DigitRun& run, bool group) {
  const int digits = run.integerDigits();
  for (int place = digits - 1; place >= 0; --place) {
    *out++ = run.at(place);
    if (group && place > 0 && place % 3 == 0) *out++ = ',';
  }
  return out;
}

char* writeDecimals(char* out, const DigitRun& run, int places) {
  *out++ = '.';
  for (int place = -1; place >= -places; --place) *out++ = run.at(place);
  return out;
}

// The exponential form: the 16-digit figure rounded half up to the leading digits plus
// the decimals, then "E", the sign and two digits of the exponent.
char* writeExponential(char* out, bool negative, DecimalFigure figure, NumericField field) {
  const int leading = static_cast<int>(exponentialLeadingDigits(field));
  const int places = field.decimalPlaces;
  const int significant = leading + places;
  DigitRun mantissa = digitRunOf(figure.digits, 0);
  int exponent = figure.exponent;  // of the first significant digit
  if (significant < 16) {
    const u64 kept = keepDigits(figure.digits, significant);
    mantissa = digitRunOf(kept, 0);
    if (mantissa.count > significant) {  // 99999999|5 carried to 100000000
      mantissa = digitRunOf(kept / 10, 0);
      ++exponent;
    }
  }
  // The digits read from the left; a figure with fewer digits is filled up with zeros.
  auto digit = [&](int i) { return mantissa.at(mantissa.count - 1 - i); };
  *out++ = '%';
  *out++ = negative ? '-' : ' ';
  for (int i = 0; i < leading; ++i) *out++ = digit(i);
  *out++ = '.';
  for (int i = leading; i < significant; ++i) *out++ = digit(i);
  // The shown number times 10^shift is the figure. Shifts stay within two digits: a
  // float has at most 39 integer digits, and the form is taken only by amounts that are
  // wider than the field.
  const int shift = exponent - (leading - 1);
  const int size = shift < 0 ? -shift : shift;
  *out++ = 'E';
  *out++ = shift < 0 ? '-' : '+';
  *out++ = static_cast<char>('0' + size / 10 % 10);
  *out++ = static_cast<char>('0' + size % 10);
  return out;
}

char* writeGeneral(char* out, bool negative, std::uint32_t magnitudeBits, NumericField field) {
  const DecimalFigure figure = decimalFigure(magnitudeBits);
  const DigitRun rounded = roundToPlaces(figure, field.decimalPlaces);
  const int digits = rounded.integerDigits();
  const int commas = field.groupThousands && digits > 0 ? (digits - 1) / 3 : 0;
  int width = (negative ? 1 : 0) + digits + commas;
  const int positions = field.integerPositions;
  if (width > positions + 4) return writeExponential(out, negative, figure, field);
  if (width <= positions) {
    const bool leadingZero = digits == 0 && width < positions;
    if (leadingZero) ++width;
    out = writeBlanks(out, positions - width);
    if (negative) *out++ = '-';
    if (leadingZero) *out++ = '0';
  } else {
    *out++ = '%';
    if (negative) *out++ = '-';
  }
  out = writeIntegerText(out, rounded, field.groupThousands);
  return writeDecimals(out, rounded, field.decimalPlaces);
}

// ---------------------------------------------------------------------------------------
// The report field, "###,###.##", for every amount below 10^9 (10^8 when negative).
//
// v x 100 is exact in double precision (a 24-bit significand times 100 needs 31 bits),
// and floor(v x 100 + 0.5) is then the exact value rounded half up to cents: the sum may
// be inexact, but its rounding error is far too small to carry it across a whole number.
// Rounding to 16 digits first cannot change the cents of such an amount either: a float
// m x 2^q below 10^9 is an exact tie of cents or lies at least min(1, 2^(q+3)) / 200 away
// from one, millions of times more than half a unit of its 16th digit.

// "000" to "999", and how many digits each shows without leading zeros (1 for 0, which
// gives the leading 0 of an amount below 1).
struct Triple {
  std::array<char, 3> digits;
  std::size_t shown;
};
constexpr auto Triples = [] {
  std::array<Triple, 1000> triples{};
  for (std::size_t n = 0; n < 1000; ++n) {
    triples[n].digits = {static_cast<char>('0' + n / 100), static_cast<char>('0' + n / 10 % 10),
                         static_cast<char>('0' + n % 10)};
    triples[n].shown = n >= 100 ? 3 : n >= 10 ? 2 : 1;
  }
  return triples;
}();

// `group` is below 1000.
char* writeGroup(char* out, u64 group) {
  *out++ = ',';
  return std::copy_n(Triples[static_cast<std::size_t>(group)].digits.begin(), 3, out);
}

// Writes at most 15 characters; `out` has room for them. The cents of an amount below
// 10^9 need more than 32 bits, so they are counted in 64 on every target.
char* writeReportField(char* out, bool negative, float magnitude) {
  const double scaled = static_cast<double>(magnitude) * 100.0;
  const auto cents = static_cast<u64>(scaled + 0.5);
  const u64 whole = cents / 100;
  const std::size_t groups = whole >= 1'000'000 ? 3 : whole >= 1000 ? 2 : 1;
  const u64 topGroup = groups == 3 ? whole / 1'000'000 : groups == 2 ? whole / 1000 : whole;
  const Triple& top = Triples[static_cast<std::size_t>(topGroup)];
  const std::size_t length = (negative ? 1 : 0) + top.shown + 4 * (groups - 1) + 3;
  if (length <= 10) {
    out = std::copy_n("          ", 10, out) - length;  // the rest overwrites the last blanks
  } else {
    *out++ = '%';
  }
  if (negative) *out++ = '-';
  // A plain loop: one to three characters are not worth a call to memmove.
  for (std::size_t i = 3 - top.shown; i < 3; ++i) *out++ = top.digits[i];
  if (groups == 3) out = writeGroup(out, whole / 1000 % 1000);
  if (groups >= 2) out = writeGroup(out, whole % 1000);
  *out++ = '.';
  return std::copy_n(DigitPairs.begin() + static_cast<std::ptrdiff_t>(2 * (cents % 100)), 2, out);
}

char* writeNotFinite(char* out, bool negative, std::uint32_t magnitudeBits) {
  const std::string_view text = (magnitudeBits & 0x7F'FFFFu) != 0 ? "%NAN"
                                : negative                        ? "%-INF"
                                                                  : "%INF";
  return std::copy(text.begin(), text.end(), out);
}

}  // namespace

std::size_t writeNumericField(char* out, float value, NumericField field) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitudeBits = bits & 0x7FFF'FFFFu;
  const bool negative = (bits >> 31) != 0 && magnitudeBits != 0;  // -0 shows as 0
  const float magnitude = std::bit_cast<float>(magnitudeBits);
  char* end = nullptr;
  if (magnitudeBits >= 0x7F80'0000u) {
    end = writeNotFinite(out, negative, magnitudeBits);
  } else if (field == ReportField && magnitude < (negative ? 1e8f : 1e9f)) {
    end = writeReportField(out, negative, magnitude);
  } else {
    end = writeGeneral(out, negative, magnitudeBits, field);
  }
  return static_cast<std::size_t>(end - out);
}

namespace {

template <std::size_t Capacity>
void appendField(BoundedText<Capacity>& text, float value, NumericField field) {
  text.appendFilled(maxFieldWidth(field),
                    [&](char* out) { return writeNumericField(out, value, field); });
}

// The rest of a gem line after its field of `size` characters at `out`.
std::size_t writeAfterField(char* out, std::size_t size, std::string_view name) {
  std::memcpy(out + size, " gp ", 4);
  size += 4;
  // As in a LineText, what does not fit is left off; no name of the tables comes close.
  const std::size_t shown = std::min(name.size(), LineText::capacity() - size);
  std::memcpy(out + size, name.data(), shown);
  return size + shown;
}

}  // namespace

FieldText formatNumericField(float value, NumericField field) {
  FieldText text;
  appendField(text, value, field);
  return text;
}

std::size_t writeGemLine(char* out, const Gem& gem) {
  return writeAfterField(out, writeNumericField(out, gem.value, ReportField), gem.name);
}

std::size_t writeGemLine(char* out, const Gem& gem, ReportFieldMemo& memo) {
  return writeAfterField(out, memo.write(out, gem.value), gem.name);
}

LineText formatGemLine(const Gem& gem) {
  LineText line;
  line.appendFilled(LineText::capacity(), [&](char* out) { return writeGemLine(out, gem); });
  return line;
}

LineText formatTotalLine(float total) {
  LineText line;
  appendField(line, total, ReportField);
  line.append(" gp");
  return line;
}

}  // namespace kestrivo

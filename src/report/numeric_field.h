#pragma once
// The numeric field of a picture: an amount in gold pieces as blanks, digits grouped by
// commas, the point and the decimals, or one of the two marked overflow forms.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "report/decimal_figure.h"
#include "report/exact_integers.h"

namespace kestrivo {

// A run of '#' with an optional ',' among them, then optionally '.' and more '#'.
struct NumericField {
  std::uint8_t integerPositions = 0;  // every '#' and ',' before the point
  std::uint8_t decimalPlaces = 0;     // the '#' after it
  bool groupThousands = false;        // a ',' stands before the point

  // Kept for the tests, which compare the fields that a picture's text describes.
  friend constexpr bool operator==(const NumericField&, const NumericField&) = default;
};

// The field of both report pictures, "###,###.##".
inline constexpr NumericField reportField{7, 2, true};

// The digits before the point in the exponential form: P - 1, but at least one when
// the field has no decimals, so that the form always shows a digit.
constexpr std::size_t exponentialLeadingDigits(NumericField field) {
  if (field.integerPositions >= 2) return field.integerPositions - 1u;
  return field.decimalPlaces == 0 ? 1 : 0;
}

// The widest text a field can take: the short overflow form ('%', at most P + 4
// characters before the point, the point, D decimals) or the exponential form ('%', the
// sign, the leading digits, the point, D decimals, "E+dd"). 15 for the report field.
constexpr std::size_t maxFieldWidth(NumericField field) {
  const std::size_t decimals = field.decimalPlaces;
  const std::size_t shortOverflow = field.integerPositions + decimals + 6;
  const std::size_t exponential = exponentialLeadingDigits(field) + decimals + 7;
  return shortOverflow > exponential ? shortOverflow : exponential;
}
static_assert(maxFieldWidth(reportField) == 15);

namespace numeric_field_detail {

// ---------------------------------------------------------------------------------------
// The figure rounded for the field, as a run of digits.

// `text[0..count)` without leading zeros stands for that integer x 10^scale; zero has no
// digits.
struct DigitRun {
  std::array<char, 20> text{};
  int count = 0;
  int scale = 0;

  // The digit with place value 10^place, '0' outside the run.
  constexpr char at(int place) const {
    const int index = count - 1 - (place - scale);
    return index >= 0 && index < count ? text[static_cast<std::size_t>(index)] : '0';
  }
  // How many digits stand before the point.
  constexpr int integerDigits() const { return count == 0 ? 0 : std::max(0, count + scale); }
};

constexpr DigitRun digitRunOf(u64 n, int scale) {
  DigitRun run;
  run.scale = scale;
  char reversed[20] = {};
  for (; n != 0; n /= 10) reversed[run.count++] = static_cast<char>('0' + n % 10);
  std::reverse_copy(reversed, reversed + run.count, run.text.begin());
  return run;
}

// Keeps `kept` of the figure's 16 digits (1 to 15), rounding half up on the next one;
// the result may carry to kept + 1 digits.
constexpr u64 keepDigits(u64 digits, int kept) {
  const u64 unit = pow10(16 - kept);
  return digits / unit + (digits % unit >= unit / 2 ? 1 : 0);
}

// The figure rounded half up to `places` decimal places.
constexpr DigitRun roundToPlaces(DecimalFigure figure, int places) {
  const int kept = figure.exponent + places + 1;  // digits of the figure that stay
  if (figure.digits == 0 || kept < 0) return digitRunOf(0, -places);
  if (kept == 0) return digitRunOf(figure.digits >= 5 * tenTo15 ? 1 : 0, -places);
  if (kept >= 16) return digitRunOf(figure.digits, figure.exponent - 15);
  return digitRunOf(keepDigits(figure.digits, kept), -places);
}

// ---------------------------------------------------------------------------------------
// Laying out the field.

constexpr char* writeBlanks(char* out, int count) {
  for (int i = 0; i < count; ++i) *out++ = ' ';
  return out;
}

constexpr char* writeIntegerText(char* out, const DigitRun& run, bool group) {
  const int digits = run.integerDigits();
  for (int place = digits - 1; place >= 0; --place) {
    *out++ = run.at(place);
    if (group && place > 0 && place % 3 == 0) *out++ = ',';
  }
  return out;
}

constexpr char* writeDecimals(char* out, const DigitRun& run, int places) {
  *out++ = '.';
  for (int place = -1; place >= -places; --place) *out++ = run.at(place);
  return out;
}

// The exponential form: the 16-digit figure rounded half up to the leading digits plus
// the decimals, then "E", the sign and two digits of the exponent.
constexpr char* writeExponential(char* out, bool negative, DecimalFigure figure,
                                 NumericField field) {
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

constexpr char* writeFinite(char* out, bool negative, std::uint32_t magnitudeBits,
                            NumericField field) {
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

constexpr char* writeNotFinite(char* out, bool negative, std::uint32_t magnitudeBits) {
  const std::string_view text = (magnitudeBits & 0x7F'FFFFu) != 0 ? "%NAN"
                                : negative                        ? "%-INF"
                                                                  : "%INF";
  return std::copy(text.begin(), text.end(), out);
}

}  // namespace numeric_field_detail

// Writes the field filled with `value` to `out`, which holds at least maxFieldWidth(field)
// characters, and returns how many it wrote. Rounds half up on the exact value; '%' and
// a wider text when the amount overflows. Infinities and NaN, which the tool never makes,
// give "%INF", "%-INF" and "%NAN". Constant, too, like the figure under it.
constexpr std::size_t writeNumericField(char* out, float value, NumericField field) {
  using namespace numeric_field_detail;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitudeBits = bits & 0x7FFF'FFFFu;
  const bool negative = (bits >> 31) != 0 && magnitudeBits != 0;  // -0 shows as 0
  const char* end = magnitudeBits >= 0x7F80'0000u
                        ? writeNotFinite(out, negative, magnitudeBits)
                        : writeFinite(out, negative, magnitudeBits, field);
  return static_cast<std::size_t>(end - out);
}

// The same field as a text of its own.
std::string formatNumericField(float value, NumericField field);

}  // namespace kestrivo

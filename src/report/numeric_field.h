#pragma once
// The numeric field of a picture: an amount in gold pieces as blanks, digits grouped by
// commas, the point and the decimals, or one of the two marked overflow forms.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrivo {

// A run of '#' with an optional ',' among them, then optionally '.' and more '#'.
struct NumericField {
  std::uint8_t integerPositions = 0;  // every '#' and ',' before the point
  std::uint8_t decimalPlaces = 0;     // the '#' after it
  bool groupThousands = false;        // a ',' stands before the point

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

// Writes the field filled with `value` to `out`, which has room for maxFieldWidth(field)
// characters, and returns how many it wrote. Rounds half up on the exact value; '%' and
// a wider text when the amount overflows. Infinities and NaN, which the tool never makes,
// give "%INF", "%-INF" and "%NAN".
std::size_t writeNumericField(char* out, float value, NumericField field);

// The same field as a text of its own.
std::string formatNumericField(float value, NumericField field);

}  // namespace kestrivo

#pragma once
// The numeric picture of the report lines: "###,###.## gp &" for a gem, "###,###.## gp"
// for the total.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gems/gem.h"
#include "report/bounded_text.h"

namespace kestrivo {

inline constexpr std::string_view GemLinePicture = "###,###.## gp &";
inline constexpr std::string_view TotalLinePicture = "###,###.## gp";

// A run of '#' with an optional ',' among them, then optionally '.' and more '#'.
struct NumericField {
  std::uint8_t integerPositions = 0;  // every '#' and ',' before the point
  std::uint8_t decimalPlaces = 0;     // the '#' after it
  bool groupThousands = false;        // a ',' stands before the point

  friend constexpr bool operator==(const NumericField&, const NumericField&) = default;
};

// Reads the numeric field at the start of `picture`: '#' and ',' up to the point count
// as positions (any ',' switches grouping on), then a '.' followed by '#' gives the
// decimal places. Reading stops at the first character that is not part of the field.
constexpr NumericField parseNumericField(std::string_view picture) {
  NumericField field;
  std::size_t i = 0;
  for (; i < picture.size() && (picture[i] == '#' || picture[i] == ','); ++i) {
    ++field.integerPositions;
    if (picture[i] == ',') field.groupThousands = true;
  }
  if (i + 1 < picture.size() && picture[i] == '.' && picture[i + 1] == '#') {
    for (++i; i < picture.size() && picture[i] == '#'; ++i) ++field.decimalPlaces;
  }
  return field;
}

// The field of both pictures, "###,###.##".
inline constexpr NumericField ReportField{7, 2, true};
static_assert(parseNumericField(GemLinePicture) == ReportField);
static_assert(parseNumericField(TotalLinePicture) == ReportField);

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
static_assert(maxFieldWidth(ReportField) == 15);

// Room for the widest text of any field, so that no field is ever cut.
using FieldText = BoundedText<maxFieldWidth({255, 255, true})>;
// The longest line: a 15-character field, " gp ", an 18-character name.
using LineText = BoundedText<80>;

// The field filled with `value`: blanks, digits grouped by commas, the point and the
// decimals, rounded half up on the exact value; '%' and a wider text when it overflows.
// Infinities and NaN, which the tool never makes, give "%INF", "%-INF" and "%NAN".
FieldText formatNumericField(float value, NumericField field);
// The same field written to `out`, which has room for maxFieldWidth(field) characters;
// returns how many were written.
std::size_t writeNumericField(char* out, float value, NumericField field);

LineText formatGemLine(const Gem& gem);
// The same line written to `out`, which has room for LineText::capacity() characters;
// returns how many were written. A long report makes its lines in place with this.
std::size_t writeGemLine(char* out, const Gem& gem);
LineText formatTotalLine(float total);

}  // namespace kestrivo

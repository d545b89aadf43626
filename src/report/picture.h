#pragma once
// The numeric picture of the report lines: "###,###.## gp &" for a gem, "###,###.## gp"
// for the total.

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

// The field of both pictures, "###,###.##".
inline constexpr NumericField ReportField{7, 2, true};

// A filled field is at most 15 characters for the report field; room for any field up
// to 24 positions.
using FieldText = BoundedText<48>;
// The longest line: a 15-character field, " gp ", an 18-character name.
using LineText = BoundedText<80>;

// The field filled with `value`: blanks, digits grouped by commas, the point and the
// decimals, rounded half up on the exact value; '%' and a wider text when it overflows.
FieldText formatNumericField(float value, NumericField field);

LineText formatGemLine(const Gem& gem);
LineText formatTotalLine(float total);

}  // namespace kestrivo

#pragma once
// A slow formatter of the numeric field that is easy to check by eye: the exact decimal
// expansion of the held value with big integers, then every rounding on digit strings.
// It shares nothing with the formatter of the tool and exists only to be compared with it.

#include <string>
#include <string_view>

#include "report/numeric_field.h"

namespace kestrivo::reference {

std::string referenceNumericField(float value, NumericField field);

// Reads the numeric field at the start of a picture: '#' and ',' up to the point count as
// positions (any ',' switches grouping on), then a '.' followed by '#' gives the decimal
// places. Reading stops at the first character that is not part of the field.
NumericField readNumericField(std::string_view picture);

}  // namespace kestrivo::reference

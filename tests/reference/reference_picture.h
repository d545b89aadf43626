#pragma once
// A slow formatter of the numeric field that is easy to check by eye: the exact decimal
// expansion of the held value with big integers, then every rounding on digit strings.
// It shares nothing with the formatter of the tool and exists only to be compared with it.

#include <string>

#include "report/picture.h"

namespace kestrivo::reference {

std::string referenceNumericField(float value, NumericField field);

}  // namespace kestrivo::reference

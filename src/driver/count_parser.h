#pragma once
// Reading the count of gems from the argument text.

#include <string_view>
#include <variant>

namespace kestrivo {

enum class CountError { Overflow, TypeMismatch };

// "Overflow" or "Type mismatch".
std::string_view messageOf(CountError error);

// The count as a single-precision real, or why it cannot be read.
using CountResult = std::variant<float, CountError>;

// Decimal numbers with "E"/"D" exponents, the radix forms "&H", "&O" and "&", and the type
// marks "!", "#", "%" and "&"; everything after the number is ignored. Pure: no draws, no
// output.
// The count is never a negative zero. Overflow: the value would round to infinity in single
// precision, or radix digits are worth more than 32 bits; it is reported before any type
// mark is checked. TypeMismatch: "%" or "&" after a number that is not a whole number of
// their range, or after text without a digit.
CountResult parseCount(std::string_view argumentText);

}  // namespace kestrivo

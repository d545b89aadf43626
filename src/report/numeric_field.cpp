/*
 * Wraps the in-place field writer to return a string.
 */
#include "report/numeric_field.h"

namespace kestrivo {

// Starts at the widest size, as the writer checks no bounds, then trims.
std::string formatNumericField(float value, NumericField field) {
  std::string text(maxFieldWidth(field), ' ');
  text.resize(writeNumericField(text.data(), value, field));
  return text;
}

}  // namespace kestrivo

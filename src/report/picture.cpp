#include "report/picture.h"

#include <cstdio>

namespace kestrivo {

FieldText formatNumericField(float value, NumericField) {  // TODO: stub
  char text[64];
  const int n = std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(value));
  FieldText field;
  field.append(std::string_view(text, static_cast<std::size_t>(n)));
  return field;
}

LineText formatGemLine(const Gem& gem) {
  LineText line;
  line.append(formatNumericField(gem.value, ReportField));
  line.append(" gp ");
  line.append(gem.name);
  return line;
}

LineText formatTotalLine(float total) {
  LineText line;
  line.append(formatNumericField(total, ReportField));
  line.append(" gp");
  return line;
}

}  // namespace kestrivo

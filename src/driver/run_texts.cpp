#include "driver/run_texts.h"

namespace kestrivo {

CountPlan planFor(const CountResult& count) {
  if (const auto* error = std::get_if<CountError>(&count)) return *error;
  const float n = std::get<float>(count);
  if (n < 1.0f) return UsageWanted{};
  if (n >= firstUnreachableCount) return CountError::Overflow;
  return n;
}

std::string errorReportLine(CountError error) {
  // Where in the program the error was raised, as the report shows it.
  const std::string_view location = error == CountError::Overflow ? "0A3C:01F6" : "0A3C:0212";
  return std::string(messageOf(error)) + " in module KESTRIVO at address " + std::string(location);
}

}  // namespace kestrivo

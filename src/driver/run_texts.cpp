#include "driver/run_texts.h"

namespace kestrivo {

std::string errorReportLine(CountError error) {
  // Where in the program the error was raised, as the report shows it.
  const std::string_view location = error == CountError::Overflow ? "0A3C:01F6" : "0A3C:0212";
  return std::string(messageOf(error)) + " in module KESTRIVO at address " + std::string(location);
}

}  // namespace kestrivo

#include "driver/count_parser.h"

namespace kestrivo {

std::string_view messageOf(CountError error) {
  return error == CountError::Overflow ? "Overflow" : "Type mismatch";
}

CountResult parseCount(std::string_view) { return 0.0f; }  // TODO: stub

}  // namespace kestrivo

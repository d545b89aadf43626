#include "report/report_lines.h"

#include <cstring>

namespace kestrivo {
namespace {

// Both pictures open with the numeric field "###,###.##"; what follows it is literal text
// up to the gem line's text field, '&', which takes the name.
constexpr std::size_t fieldPictureLength = 10;
constexpr std::string_view gemLineLiteral = GemLinePicture.substr(fieldPictureLength, 4);
constexpr std::string_view totalLineLiteral = TotalLinePicture.substr(fieldPictureLength);
static_assert(GemLinePicture.substr(0, fieldPictureLength) == "###,###.##");
static_assert(GemLinePicture.substr(fieldPictureLength + gemLineLiteral.size()) == "&");
static_assert(TotalLinePicture.substr(0, fieldPictureLength) == "###,###.##");

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

std::size_t writeGemLine(char* out, const ReportFieldText& field, std::string_view name) {
  // One copy of the whole room: what it puts past the field is written over by the rest
  // of the line or lies past its end.
  std::memcpy(out, field.bytes, ReportFieldText::room);
  char* end = put(put(out + field.size, gemLineLiteral), name);
  return static_cast<std::size_t>(end - out);
}

std::string formatGemLine(const Gem& gem) {
  std::string line(ReportFieldText::room + gemLineLiteral.size() + gem.name.size(), ' ');
  line.resize(writeGemLine(line.data(), ReportFieldText::of(gem.value), gem.name));
  return line;
}

std::string formatTotalLine(float total) {
  return formatNumericField(total, reportField) + std::string(totalLineLiteral);
}

}  // namespace kestrivo

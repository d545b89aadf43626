/*
 * Makes the two report lines as strings, leaving the gem line to the in-place writer and joining
 * the total from field and literal.
 */
#include "report/report_lines.h"

namespace kestrivo {
namespace {

constexpr std::string_view totalLineLiteral =
    TotalLinePicture.substr(report_lines_detail::fieldPictureLength);
static_assert(TotalLinePicture.substr(0, report_lines_detail::fieldPictureLength) == "###,###.##");

}  // namespace

std::string formatGemLine(const Gem& gem) {
  // Counts the field at full capacity, because writeGemLine copies the whole buffer; resize then
  // trims the surplus.
  std::string line(
      ReportFieldText::capacity + report_lines_detail::gemLineLiteral.size() + gem.name.size(),
      ' ');
  line.resize(writeGemLine(line.data(), ReportFieldText::of(gem.value), gem.name));
  return line;
}

std::string formatTotalLine(float total) {
  return formatNumericField(total, reportField) + std::string(totalLineLiteral);
}

}  // namespace kestrivo

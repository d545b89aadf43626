/*
 * Turns the gems of a run into the hoard's summaries, as text, JSON or CSV, and into the CSV with
 * a row per gem. The summary writers let their tally count while the gems come and read it back
 * once, in total(), so their rows are made only after the last gem. CsvWriter instead appends a
 * row at every put(). When there are no gems to write, the CSV writers send the reason to errors_
 * and set status_ to 1, which leaves output_ untouched.
 */
#include "driver/hoard_writers.h"

#include <string_view>

#include "driver/run_texts.h"
#include "gems/gem_tables.h"
#include "gems/value_variation.h"
#include "report/amounts.h"
#include "report/report_lines.h"

namespace kestrivo {
namespace {

// The summary's columns: the count, the value of one gem in the report's field, and the
// subtotal; a category's line and the last line put their label where a group has its
// count's " x " and value, so that the subtotals read down.
constexpr std::size_t countWidth = 10;
// Chosen so that the equals signs line up: with a value field of 10 characters, a group has 3 + 10
// + 4 characters between its count and the sign, and a sum line has 1 + 16.
constexpr std::size_t labelWidth = 16;
constexpr std::size_t subtotalWidth = 17;

// A text already as wide as the column comes back whole, so a very large number pushes its line
// out of step but loses no digit.
std::string padLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string padRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string groupLine(const HoardGroup& group) {
  return padLeft(groupedCount(group.count), countWidth) + " x " +
         std::string(ReportFieldText::of(group.value).view()) +
         " gp = " + padLeft(groupedAmount(group.subtotalCents), subtotalWidth) + " gp  " +
         std::string(group.name);
}

std::string sumLine(std::uint64_t count, std::string_view label, std::uint64_t cents) {
  return padLeft(groupedCount(count), countWidth) + " " + padRight(std::string(label), labelWidth) +
         "= " + padLeft(groupedAmount(cents), subtotalWidth) + " gp";
}

}  // namespace

std::vector<std::string> summaryLines(const Hoard& hoard) {
  std::vector<std::string> lines;
  std::size_t group = 0;
  for (const HoardCategory& category : hoard.categories) {
    // One index walks all the groups, so they must stand in the order of the categories. A group
    // out of that order would stop the index, and it and those after it would be missing. Groups
    // A, A, B under categories A, B give two lines, A's sum, a blank, one line, B's sum, a blank.
    for (; group < hoard.groups.size() && hoard.groups[group].category == category.category;
         ++group)
      lines.push_back(groupLine(hoard.groups[group]));
    lines.push_back(sumLine(category.count, nameOf(category.category), category.subtotalCents));
    lines.emplace_back();
  }
  lines.push_back(sumLine(hoard.count, "gems", hoard.exactTotalCents));
  return lines;
}

void SummaryTextWriter::total(float /*rulesTotal*/) {
  for (const std::string& line : summaryLines(tally_.hoard())) console_.writeLine(line);
}

// The document is opened before the first gem is rolled; the groups have to wait for total().
void JsonSummaryWriter::beginGems(float count) {
  report_.beginSummary(seed_, static_cast<std::uint32_t>(count));
}

void JsonSummaryWriter::total(float rulesTotal) {
  const Hoard hoard = tally_.hoard();
  for (const HoardGroup& group : hoard.groups)
    report_.group(
        {group.name, nameOf(group.category), group.value, group.count, group.subtotalCents});
  // Ends the list of groups and starts that of the categories, so it stands between the two loops
  // even if one of them is empty.
  report_.categories();
  for (const HoardCategory& category : hoard.categories)
    report_.category(nameOf(category.category), category.count, category.subtotalCents);
  // Both totals go in: the float sum that the run kept, and the exact one in cents from the tally.
  report_.endSummary(rulesTotal, hoard.exactTotalCents);
}

void CsvWriterBase::usage() {
  std::string text;
  for (std::string_view line : usageText) (text += line) += '\n';
  errors_.write(text);
  status_ = 1;
}

void CsvWriterBase::countError(CountError error) {
  errors_.write(errorReportLine(error) + "\n");
  status_ = 1;
}

// For example, 5" gem becomes "5"" gem", while a text without special characters, or an empty one,
// is returned as it is.
std::string csvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// One slot per kind, so that put() can index by kind directly; a kind must be below gemKindCount.
CsvWriter::CsvWriter(OutputBuffer& output, ByteSink& errors)
    : CsvWriterBase(output, errors), kindRows_(gemKindCount) {}

void CsvWriter::beginGems(float /*count*/) {
  output_.append("name,category,base_value,value,variation,figure\r\n");
}

void CsvWriter::put(Batch&, std::uint16_t kind) {
  std::string& row = kindRows_[kind];
  // An empty string means not made yet. That is unambiguous, because a finished row holds at least
  // its commas and line end.
  if (row.empty()) row = csvRow(rolledGemOfKind(kind));
  output_.append(row);
}

// Every path writes five commas, for the header's six columns. Only the gem's name passes through
// csvField(), so the names of categories and faces must need no quoting.
std::string CsvWriter::csvRow(const RolledGem& rolled) {
  std::string row = csvField(rolled.gem.name);
  row.append(",").append(nameOf(rolled.category));
  row.append(",").append(plainAmount(centsOf(rolled.baseValue)));
  row.append(",").append(plainAmount(centsOf(rolled.gem.value))).append(",");
  if (rolled.variation) {
    row.append(nameOf(rolled.variation->face)).append(",");
    // A face without an amount name keeps its own name in the row but leaves the figure empty.
    if (!amountNameOf(rolled.variation->face).empty())
      row.append(std::to_string(rolled.variation->amount));
  } else {
    // With the comma already written after the value, this leaves both variation and figure empty.
    row.append(",");
  }
  return row.append("\r\n");
}

void CsvSummaryWriter::total(float /*rulesTotal*/) {
  std::string text = "name,category,value,count,subtotal\r\n";
  // Sums by category and the grand total are left out, so that each row after the header is a
  // group.
  for (const HoardGroup& group : tally_.hoard().groups) {
    text.append(csvField(group.name)).append(",").append(nameOf(group.category));
    text.append(",").append(plainAmount(centsOf(group.value)));
    text.append(",").append(std::to_string(group.count));
    text.append(",").append(plainAmount(group.subtotalCents)).append("\r\n");
  }
  output_.append(text);
}

}  // namespace kestrivo

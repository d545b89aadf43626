/*
 * Holds the parts of the text and JSON writers that are not inlined in the run's loop: the answers
 * to a count that rolls nothing, the preparation before the first gem, and the JSON entry of a
 * gem. JsonWriter::beginGems() fills the tables that writeKind() reads, so it must run before the
 * first put().
 */
#include "driver/report_writers.h"

#include <optional>
#include <string_view>

#include "gems/gem_tables.h"
#include "gems/value_variation.h"

namespace kestrivo {
namespace {

// From this many gems on, the fields of the few gems that the quick walk leaves to the
// rules come from a memo.
constexpr float memoizedReport = 1000.0f;

std::optional<JsonVariation> describe(const std::optional<AppliedVariation>& variation) {
  if (!variation) return std::nullopt;
  return JsonVariation{nameOf(variation->face), amountNameOf(variation->face), variation->amount};
}

}  // namespace

void TextWriterBase::usage() {
  for (std::string_view line : usageText) console_.writeLine(line);
}

void TextWriterBase::countError(CountError error) {
  console_.writeRaw("\r\n" + errorReportLine(error) + "\r\n");
  // Waits only when both ends are terminals, so a run with redirected input or output ends without
  // a key.
  if (terminal_.standardInputIsTerminal() && terminal_.standardOutputIsTerminal()) {
    constexpr std::string_view promptLine = "\r\nHit any key to return to system";
    console_.writeRaw(promptLine);
    // The prompt must leave the buffer before the wait, or the user would face a silent pause.
    console_.flush();
    terminal_.waitForKey(promptLine.substr(2));  // the prompt, without the line end before it
    console_.writeRaw("\r\n");
  }
}

void TextWriterBase::beginGems(float count) {
  // Below 1000 gems fields_ stays null, and writeRuledGemLine() works out each field afresh.
  if (count >= memoizedReport) fields_ = std::make_unique<ReportFieldMemo>();
}

void JsonWriterBase::usage() { report_.error(seed_, "Usage", usageText.front()); }

void JsonWriterBase::countError(CountError error) {
  report_.error(seed_, error == CountError::Overflow ? "Overflow" : "TypeMismatch",
                errorReportLine(error));
}

void JsonWriter::beginGems(float count) {
  for (std::size_t category = 0; category < gemCategoryCount; ++category)
    categoryNames_[category] = nameOf(static_cast<GemCategory>(category));
  // A kind's remainder by classStride picks its variation, so kinds k and k + classStride share
  // one entry here.
  for (std::size_t c = 0; c < gem_walk::classStride; ++c)
    classVariations_[c] = describe(gemWalkTables.variation[c]);
  report_.begin(seed_, static_cast<std::uint32_t>(count));
}

void JsonWriter::writeKind(std::uint16_t kind) {
  const RolledGem rolled = rolledGemOfKind(kind);
  report_.gem(JsonGem{rolled.gem.name, categoryNames_[static_cast<std::size_t>(rolled.category)],
                      rolled.baseValue, rolled.gem.value,
                      classVariations_[kind % gem_walk::classStride]});
}

// A gem from the rules comes without a kind to look up, so its category and variation are
// described anew each time.
void JsonWriter::writeGem(const RolledGem& rolled) {
  report_.gem(JsonGem{rolled.gem.name, nameOf(rolled.category), rolled.baseValue, rolled.gem.value,
                      describe(rolled.variation)});
}

}  // namespace kestrivo

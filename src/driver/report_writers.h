#pragma once
// The writers of a run's report. A run reads its count, rolls its gems with the quick walk
// and hands what it rolled to the one writer that the options chose; the run's loop is the
// same for all of them (run.cpp). A writer is a template parameter of that loop, so that
// the text report's inner loop is the writer's own code, inlined, with nothing called.
//
// What a writer offers the loop:
// - open(), then exactly one of usage(), countError(error) or beginGems(count), and
//   close() at the end; between beginGems() and close(), total(total) once after the gems;
// - the gems in batches: beginBatch(), then put(batch, kind) for a gem of one of the quick
//   walk's kinds or put(batch, rolledGem) for a gem the rules rolled, at most
//   gemsPerBatch of them, then endBatch(batch);
// - threadsLongReports: whether a long report may hand its output to a writer thread;
// - status(), where a writer has it: the run's exit status when nothing failed (CSV,
//   which has nowhere to put the usage text or an error report, makes it 1).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "driver/gem_kind_lines.h"
#include "driver/hoard.h"
#include "driver/run_texts.h"
#include "gems/gem_walk.h"
#include "platform/output_buffer.h"
#include "platform/platform.h"
#include "report/console.h"
#include "report/json_report.h"
#include "report/report_lines.h"

namespace kestrivo {

// What the text report has whatever its mode: the usage text, the error report with its
// key prompt, the total line, and the fields of the rules' gems.
class TextWriterBase {
 public:
  TextWriterBase(Console& console, Terminal& terminal) : console_(console), terminal_(terminal) {}

  void open() { console_.clearScreen(); }
  void usage();
  void countError(CountError error);
  void beginGems(float count);
  void total(float total) { console_.writeLine(formatTotalLine(total)); }
  void close() { console_.finish(); }

 protected:
  // The line of a gem that the rules rolled, its field from the memo where there is one.
  std::size_t writeRuledGemLine(char* line, const Gem& gem) const {
    const ReportFieldText field =
        fields_ ? fields_->fieldOf(gem.value) : ReportFieldText::of(gem.value);
    return writeGemLine(line, field, gem.name);
  }

  Console& console_;

 private:
  Terminal& terminal_;
  // Only a long report keeps a memo of the fields of the rules' gems; it lives on the
  // heap, so that a short report touches no page of it, not even to clear it.
  std::unique_ptr<ReportFieldMemo> fields_;
};

// The text report in Stream mode: lines made straight in the output buffer, a batch of
// them at a time.
class StreamTextWriter final : public TextWriterBase {
 public:
  using TextWriterBase::TextWriterBase;

  static constexpr bool threadsLongReports = true;
  static constexpr std::size_t gemsPerBatch = OutputBuffer::maxClaim / (GemKindLine::capacity + 2);

  struct Batch {
    char* start;  // of the claim
    char* line;   // where the next line goes
  };
  Batch beginBatch() {
    char* const start = console_.claimStreamLines(gemsPerBatch, GemKindLine::capacity);
    return {start, start};
  }
  [[gnu::always_inline]] void put(Batch& batch, std::uint16_t kind) {
    batch.line = Console::endStreamLine(batch.line, writeGemKindLine(batch.line, kind));
  }
  void put(Batch& batch, const RolledGem& rolled) {
    batch.line = Console::endStreamLine(batch.line, writeRuledGemLine(batch.line, rolled.gem));
  }
  void endBatch(const Batch& batch) { console_.commitStreamLines(batch.start, batch.line); }
};

// The text report in Screen mode: one line at a time, for the console to place.
class ScreenTextWriter final : public TextWriterBase {
 public:
  using TextWriterBase::TextWriterBase;

  static constexpr bool threadsLongReports = false;
  static constexpr std::size_t gemsPerBatch = 1;

  struct Batch {};
  Batch beginBatch() { return {}; }
  void put(Batch&, std::uint16_t kind) {
    console_.commitLine(writeGemKindLine(console_.claimLine(GemKindLine::capacity), kind));
  }
  void put(Batch&, const RolledGem& rolled) {
    console_.commitLine(writeRuledGemLine(console_.claimLine(GemKindLine::capacity), rolled.gem));
  }
  void endBatch(const Batch&) {}
};

// What both JSON documents have: no clear, no key prompt; the reason in the document when
// the count rolls nothing; the exact total of the values beside the rules' total.
class JsonWriterBase {
 public:
  JsonWriterBase(OutputBuffer& output, const JsonSeed& seed)
      : output_(output), report_(output), seed_(seed) {}

  static constexpr bool threadsLongReports = false;
  void open() {}
  void usage();
  void countError(CountError error);
  void close() { output_.flush(); }

 protected:
  OutputBuffer& output_;
  JsonReport report_;
  JsonSeed seed_;
};

// The document with every gem.
class JsonWriter final : public JsonWriterBase {
 public:
  using JsonWriterBase::JsonWriterBase;

  static constexpr std::size_t gemsPerBatch = 64;
  void beginGems(float count);
  void total(float total) { report_.end(total, tally_.exactTotalCents()); }

  struct Batch {};
  Batch beginBatch() { return {}; }
  void put(Batch&, std::uint16_t kind) {
    tally_.addKind(kind);
    writeKind(kind);
  }
  void put(Batch&, const RolledGem& rolled) {
    tally_.add(rolled);
    writeGem(rolled);
  }
  void endBatch(const Batch&) {}

 private:
  void writeKind(std::uint16_t kind);
  void writeGem(const RolledGem& rolled);

  // For the exact total: the counts of the gems, as the summaries keep them.
  HoardTally tally_;
  // What a kind's entry says of its category and its variation, worked out once per
  // run rather than once per gem.
  std::array<std::string_view, gemCategoryCount> categoryNames_{};
  std::array<std::optional<JsonVariation>, gem_walk::classStride> classVariations_{};
};

}  // namespace kestrivo

#pragma once
// The writers of the hoard (--summary), in text on the console and as CSV, and the CSV
// of every gem (--csv). They take the run's gems as the other writers do
// (report_writers.h). The summaries write nothing until the last gem: what they keep is
// a count per kind of gem, so a long run takes no more memory than a short one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "driver/hoard.h"
#include "driver/report_writers.h"
#include "platform/output_buffer.h"
#include "platform/platform.h"
#include "report/console.h"

namespace kestrivo {

// What every summary does with the gems: it counts them, and writes them all at the end.
class GemGathering {
 public:
  static constexpr bool threadsLongReports = false;
  static constexpr std::size_t gemsPerBatch = 4096;

  void beginGems(float /*count*/) {}
  struct Batch {};
  Batch beginBatch() { return {}; }
  void put(Batch&, std::uint16_t kind) { tally_.addKind(kind); }
  void put(Batch&, const RolledGem& rolled) { tally_.add(rolled); }
  void endBatch(const Batch&) {}

 protected:
  HoardTally tally_;
};

// One line per group of identical gems, a line per category after its groups, and the
// number of gems with their exact total; on the console, as the report.
class SummaryTextWriter final : public TextWriterBase, public GemGathering {
 public:
  using GemGathering::beginGems;
  using TextWriterBase::TextWriterBase;
  void total(float rulesTotal);
};

// The lines of the summary, without their line ends.
std::vector<std::string> summaryLines(const Hoard& hoard);

// The JSON document of the hoard: the groups and the categories in place of the gems.
class JsonSummaryWriter final : public JsonWriterBase, public GemGathering {
 public:
  using GemGathering::threadsLongReports;
  using JsonWriterBase::JsonWriterBase;
  void beginGems(float count);
  void total(float rulesTotal);
};

// What both CSV writers have: no clear, plain bytes with CR LF line ends, and, since CSV
// has nowhere to put it, the usage text or the error report on standard error with
// status 1, and nothing on standard output.
class CsvWriterBase {
 public:
  CsvWriterBase(OutputBuffer& output, ByteSink& errors) : output_(output), errors_(errors) {}

  static constexpr bool threadsLongReports = true;
  void open() {}
  void usage();
  void countError(CountError error);
  void close() { output_.flush(); }
  int status() const { return status_; }

 protected:
  OutputBuffer& output_;

 private:
  ByteSink& errors_;
  int status_ = 0;
};

// A header row, then one row per gem.
class CsvWriter final : public CsvWriterBase {
 public:
  CsvWriter(OutputBuffer& output, ByteSink& errors);

  static constexpr std::size_t gemsPerBatch = 64;
  void beginGems(float count);
  struct Batch {};
  Batch beginBatch() { return {}; }
  void put(Batch&, std::uint16_t kind);
  void put(Batch&, const RolledGem& rolled) { output_.append(csvRow(rolled)); }
  void endBatch(const Batch&) {}
  void total(float /*rulesTotal*/) {}

  // The row of one gem, with its CR LF.
  static std::string csvRow(const RolledGem& rolled);

 private:
  // Each kind's row, made when the kind first comes: a run has few distinct gems.
  std::vector<std::string> kindRows_;
};

// A header row, then one row per group of identical gems.
class CsvSummaryWriter final : public CsvWriterBase, public GemGathering {
 public:
  using CsvWriterBase::CsvWriterBase;
  using GemGathering::threadsLongReports;
  void total(float rulesTotal);
};

// A CSV field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a
// comma, a quote or a line break.
std::string csvField(std::string_view text);

}  // namespace kestrivo

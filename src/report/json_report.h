#pragma once
// The run as one JSON document, written as it goes: the seed and the count first, then
// one gem at a time, then the total. Nothing is held back but the output buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/output_buffer.h"
#include "platform/platform.h"

namespace kestrivo {

// The time of day that seeded the run and the seed word it gave.
struct JsonSeed {
  TimeOfDay time;
  std::uint16_t word = 0;
};

// What the variation did to a gem: its face's name and, when the face has one, its amount
// under the amount's key ("steps" or "tenths"); an empty key means none.
struct JsonVariation {
  std::string_view face;
  std::string_view amountKey;
  std::uint32_t amount = 0;
};

// The name may be any text; the category and the variation's names are the code's own
// names (letters only, at most 16 of them), written as they stand.
struct JsonGem {
  std::string_view name;
  std::string_view category;
  float baseValue = 0.0f;  // as selection gave it
  float value = 0.0f;      // after the variation
  std::optional<JsonVariation> variation;
};

// The shortest decimal that reads back as the same single-precision value, in plain
// positional notation (no exponent): 0.7f gives "0.7"; null for an infinity. Writes at most
// 48 characters.
char* writeJsonNumber(char* out, float value);

// writeJsonNumber through a small cache of the texts of recent values. A run shows few
// distinct values (the base values above all), and working out the shortest decimal
// costs more than all the rest of a gem's entry.
class JsonNumberMemo {
 public:
  JsonNumberMemo();
  char* write(char* out, float value);

 private:
  static constexpr std::size_t slotCount = 256;
  static constexpr std::size_t longestKept = 22;  // longer texts are worked out every time
  struct Slot {
    std::uint32_t bits;
    std::uint8_t length;
    char text[longestKept];
  };
  std::unique_ptr<Slot[]> slots_;
};

// A group of identical gems: the single-precision value of one, and the exact subtotal.
struct JsonGroup {
  std::string_view name;
  std::string_view category;
  float value = 0.0f;
  std::uint64_t count = 0;
  std::uint64_t subtotalCents = 0;
};

class JsonReport {
 public:
  explicit JsonReport(OutputBuffer& output) : output_(output) {}

  // {"version": 1, "seed": ..., "count": n, "gems": [   -- then gem() n times, then end()
  // with the rules' single-precision total and the exact total of the values in cents.
  void begin(const JsonSeed& seed, std::uint32_t count);
  void gem(const JsonGem& gem);
  void end(float total, std::uint64_t exactTotalCents);

  // The document of the hoard: {"version": 1, "seed": ..., "count": n, "summary":
  // {"groups": [ -- group() for each group, then categories(), category() for each, and
  // endSummary() with both totals.
  void beginSummary(const JsonSeed& seed, std::uint32_t count);
  void group(const JsonGroup& group);
  void categories();
  void category(std::string_view category, std::uint64_t count, std::uint64_t subtotalCents);
  void endSummary(float total, std::uint64_t exactTotalCents);

  // The whole document of a run that rolled nothing: the seed and why.
  void error(const JsonSeed& seed, std::string_view kind, std::string_view message);

 private:
  char* writeGemFields(char* out, const JsonGem& gem);

  // Opens the next entry of an array: a line of its own, after a comma but for the first.
  void openEntry();

  OutputBuffer& output_;
  JsonNumberMemo numbers_;
  bool firstGem_ = true;
};

}  // namespace kestrivo

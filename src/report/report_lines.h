#pragma once
// The two lines of a report: one per gem, "###,###.## gp &", and the total after them,
// "###,###.## gp". Each is its numeric field, then the picture's literal text, then (for
// a gem) the name, whole.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "gems/gem.h"
#include "report/numeric_field.h"

namespace kestrivo {

inline constexpr std::string_view GemLinePicture = "###,###.## gp &";
inline constexpr std::string_view TotalLinePicture = "###,###.## gp";

// A report field's text in a buffer of a fixed capacity, so that a line takes it with one
// copy of that size whatever the field's length: a long report makes millions of lines.
struct ReportFieldText {
  static constexpr std::size_t capacity = 16;  // the widest field, 15 characters, and one more
  static_assert(maxFieldWidth(reportField) <= capacity);

  char bytes[capacity] = {};
  std::uint8_t size = 0;

  static constexpr ReportFieldText of(float value) {
    ReportFieldText text;
    text.size = static_cast<std::uint8_t>(writeNumericField(text.bytes, value, reportField));
    return text;
  }
  // A view kept for the tests, which read a field the memo gives.
  constexpr std::string_view view() const { return {bytes, size}; }
};

// The longest gem line of the tables: the widest field, " gp ", the longest name. It is
// longer than ReportFieldText::capacity.
inline constexpr std::size_t maxGemLineSize = maxFieldWidth(reportField) + 4 + maxGemNameLength;
static_assert(maxGemLineSize >= ReportFieldText::capacity);

namespace report_lines_detail {

// Both pictures open with the numeric field "###,###.##"; what follows it is literal text
// up to the gem line's text field, '&', which takes the name.
inline constexpr std::size_t fieldPictureLength = 10;
inline constexpr std::string_view gemLineLiteral = GemLinePicture.substr(fieldPictureLength, 4);
static_assert(GemLinePicture.substr(0, fieldPictureLength) == "###,###.##");
static_assert(GemLinePicture.substr(fieldPictureLength + gemLineLiteral.size()) == "&");

// memcpy where it runs, a plain copy while compiling, where memcpy cannot run.
constexpr char* copyChars(char* out, const char* text, std::size_t size) {
  if (std::is_constant_evaluated()) return std::copy_n(text, size, out);
  std::memcpy(out, text, size);
  return out + size;
}

}  // namespace report_lines_detail

// Writes the gem line of a field and a name to `out` and returns how many characters it
// wrote. `out` holds the line, and no fewer than ReportFieldText::capacity characters.
constexpr std::size_t writeGemLine(char* out, const ReportFieldText& field, std::string_view name) {
  using namespace report_lines_detail;
  // One copy of the field's whole buffer: what it puts past the field is written over by
  // the rest of the line or lies past its end.
  copyChars(out, field.bytes, ReportFieldText::capacity);
  char* end = copyChars(out + field.size, gemLineLiteral.data(), gemLineLiteral.size());
  end = copyChars(end, name.data(), name.size());
  return static_cast<std::size_t>(end - out);
}

// The gem line as a text of its own: a view kept for the tests, which compare lines. The
// report makes its lines in place with writeGemLine.
std::string formatGemLine(const Gem& gem);
// The total line as a text of its own; the report writes it once, after the gems.
std::string formatTotalLine(float total);

// Remembers the report fields of recent values. A long report shows few distinct gem
// values (base values, and the few steps, halves and tenths of them), so nearly every
// gem line takes a field worked out before instead of working it out again.
class ReportFieldMemo {
 public:
  // The report field of `value`, as writeNumericField makes it; the text stays valid
  // until the next call.
  const ReportFieldText& fieldOf(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    Slot& slot = slots_[indexOf(bits)];
    if (slot.text.size == 0 || slot.bits != bits) {
      slot.bits = bits;
      slot.text = ReportFieldText::of(value);
    }
    return slot.text;
  }

 private:
  static constexpr std::uint32_t slotCountBits = 10;

  struct Slot {
    std::uint32_t bits = 0;
    ReportFieldText text;  // size 0: empty, since no field is empty
  };

  // Fibonacci hashing: the top bits of the product spread neighbouring patterns apart.
  static std::size_t indexOf(std::uint32_t bits) {
    return (bits * 0x9E37'79B1u) >> (32 - slotCountBits);
  }

  std::array<Slot, std::size_t{1} << slotCountBits> slots_{};
};

}  // namespace kestrivo

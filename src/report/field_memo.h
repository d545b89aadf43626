#pragma once
// Remembers the report fields of recent values. A long report shows few distinct gem
// values (base values, and the few steps, halves and tenths of them), so nearly every
// gem line copies a field worked out before instead of working it out again.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "report/picture.h"

namespace kestrivo {

class ReportFieldMemo {
 public:
  // Every report field, and the slack of the fixed-size copy below.
  static constexpr std::size_t slotWidth = 16;
  static_assert(maxFieldWidth(ReportField) <= slotWidth);

  // Writes the report field of `value` to `out`, exactly as writeNumericField does, and
  // returns its length. `out` must have room for slotWidth characters: a field is
  // copied as a whole slot, whatever its length.
  std::size_t write(char* out, float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    Slot& slot = slots_[indexOf(bits)];
    if (slot.size == 0 || slot.bits != bits) {
      slot.bits = bits;
      slot.size = static_cast<std::uint8_t>(writeNumericField(slot.text, value, ReportField));
    }
    std::memcpy(out, slot.text, slotWidth);
    return slot.size;
  }

 private:
  static constexpr std::size_t slotCount = 1024;

  struct Slot {
    std::uint32_t bits = 0;
    std::uint8_t size = 0;  // 0: empty, since no field is empty
    char text[slotWidth] = {};
  };

  // Fibonacci hashing: the top bits of the product spread neighbouring patterns apart.
  static std::size_t indexOf(std::uint32_t bits) {
    return (bits * 0x9E3779B1u) >> (32 - std::countr_zero(slotCount));
  }

  std::array<Slot, slotCount> slots_{};
};

// writeGemLine with the field taken from `memo`; `out` has room for LineText::capacity().
std::size_t writeGemLine(char* out, const Gem& gem, ReportFieldMemo& memo);

}  // namespace kestrivo

#pragma once
// Remembers whole gem lines by a key that the caller gives, for a caller that knows gems
// by kinds: one key always stands for the same name and value, so for the same line. A
// long report then copies each line in one move of a fixed size instead of making it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gems/gem.h"
#include "report/report_lines.h"

namespace kestrivo {

class GemLineMemo {
 public:
  // A line's text and its length; every gem line of the tables fits.
  static constexpr std::size_t room = 48;
  static_assert(maxGemLineSize < room);

  // Keys from 0 to keys - 1. A line is made when first asked for; until then its slot
  // is left as the allocator gave it, not even touched: a short run touches a few pages
  // of the memo, not all of them.
  explicit GemLineMemo(std::size_t keys)
      : slots_(new Slot[keys]), made_(new std::uint64_t[(keys + 63) / 64]()) {}

  // Writes the line of `gem`, which `key` stands for, to `out` and returns its length.
  // `out` has room for `room` characters: the line is copied as a whole slot.
  std::size_t write(char* out, std::size_t key, const Gem& gem) {
    Slot& slot = slots_[key];
    std::uint64_t& made = made_[key / 64];
    const std::uint64_t bit = std::uint64_t{1} << (key % 64);
    if ((made & bit) == 0) [[unlikely]] {
      fill(slot, gem);
      made |= bit;
    }
    std::memcpy(out, &slot, room);
    return slot.size;
  }

 private:
  struct Slot {
    char text[room - 1];
    std::uint8_t size;
  };
  static_assert(sizeof(Slot) == room);

  static void fill(Slot& slot, const Gem& gem) {
    char line[room + ReportFieldText::room];  // writeGemLine may copy a whole field room
    const std::size_t size = writeGemLine(line, ReportFieldText::of(gem.value), gem.name);
    std::memcpy(slot.text, line, sizeof slot.text);
    slot.size = static_cast<std::uint8_t>(size);
  }

  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<std::uint64_t[]> made_;  // bit k: the line of key k is in its slot
};

}  // namespace kestrivo

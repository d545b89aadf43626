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

  // Keys from 0 to keys - 1. The lines are made when first asked for; the room for the
  // rest is not even touched.
  explicit GemLineMemo(std::size_t keys) : slots_(new Slot[keys]()) {}

  // Writes the line of `gem`, which `key` stands for, to `out` and returns its length.
  // `out` has room for `room` characters: the line is copied as a whole slot.
  std::size_t write(char* out, std::size_t key, const Gem& gem) {
    Slot& slot = slots_[key];
    if (slot.size == 0) [[unlikely]]
      fill(slot, gem);
    std::memcpy(out, &slot, room);
    return slot.size;
  }

 private:
  struct Slot {
    char text[room - 1];
    std::uint8_t size;  // 0: not made yet, since no line is empty
  };
  static_assert(sizeof(Slot) == room);

  static void fill(Slot& slot, const Gem& gem) {
    char line[room + ReportFieldText::room];  // writeGemLine may copy a whole field room
    const std::size_t size = writeGemLine(line, ReportFieldText::of(gem.value), gem.name);
    std::memcpy(slot.text, line, sizeof slot.text);
    slot.size = static_cast<std::uint8_t>(size);
  }

  std::unique_ptr<Slot[]> slots_;
};

}  // namespace kestrivo

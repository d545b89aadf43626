#pragma once
// The report line of every kind of gem of the quick walk, made while compiling. One kind
// always has the same name and value, so the same line: a report copies it in one move of
// a fixed size instead of making it. As constant data of the program the lines cost a
// short run no more memory than a long one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gems/gem_walk.h"
#include "report/report_lines.h"

namespace kestrivo {

struct GemKindLine {
  // A line's text and its length; every gem line of the tables fits.
  static constexpr std::size_t capacity = 48;
  static_assert(maxGemLineSize < capacity);

  char text[capacity - 1];
  std::uint8_t size;
};
static_assert(sizeof(GemKindLine) == GemKindLine::capacity);

// Indexed by WalkedGem::kind; kinds that the walk never gives hold a line of their own,
// never written.
extern const std::array<GemKindLine, gemKindCount> gemKindLines;

// Writes the line of `kind` to `out` and returns its length. `out` holds at least
// GemKindLine::capacity characters: the line is copied as a whole.
inline std::size_t writeGemKindLine(char* out, std::size_t kind) {
  const GemKindLine& line = gemKindLines[kind];
  std::memcpy(out, &line, GemKindLine::capacity);
  return line.size;
}

}  // namespace kestrivo

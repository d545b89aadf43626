#include "driver/gem_kind_lines.h"

#include <algorithm>
#include <string_view>

#include "gems/gem_walk_derivation.h"

namespace kestrivo {
namespace {

// Each kind's line as writeGemLine makes it from the kind's name and value.
constexpr std::array<GemKindLine, gemKindCount> makeGemKindLines() {
  const GemWalkTables derivedTables = gem_walk_derivation::deriveTables();
  std::array<GemKindLine, gemKindCount> lines{};
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) {
    char line[GemKindLine::capacity + ReportFieldText::capacity] = {};
    const std::string_view name = derivedTables.name[kind / gem_walk::classStride].view();
    const std::size_t size =
        writeGemLine(line, ReportFieldText::of(derivedTables.value[kind]), name);
    std::copy_n(line, sizeof lines[kind].text, lines[kind].text);
    lines[kind].size = static_cast<std::uint8_t>(size);
  }
  return lines;
}

}  // namespace

// The walk's tables and the report lines of their kinds of gem: constant data of the
// program, like the gem tables, worked out by the compiler in this file alone. The
// derivation's two stages (gem_walk_derivation::selection and ::variation) are constants
// that it evaluates once per file; a second file that derived them again would double
// the most costly part of the build.
constinit const GemWalkTables gemWalkTables = gem_walk_derivation::deriveTables();
constinit const std::array<GemKindLine, gemKindCount> gemKindLines = makeGemKindLines();

}  // namespace kestrivo

#include "driver/gem_kind_lines.h"

#include <algorithm>
#include <string_view>

#include "gems/gem_walk_derivation.h"

namespace kestrivo {
namespace {

// Each kind's line as writeGemLine makes it from the kind's name and value, in the walk's
// own tables as the compiler works them out.
constexpr std::array<GemKindLine, gemKindCount> makeGemKindLines() {
  const GemWalkTables tables = gem_walk_derivation::deriveTables();
  std::array<GemKindLine, gemKindCount> lines{};
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) {
    char line[GemKindLine::room + ReportFieldText::room] = {};
    const std::string_view name = tables.name[kind / gem_walk::classStride].view();
    const std::size_t size = writeGemLine(line, ReportFieldText::of(tables.value[kind]), name);
    std::copy_n(line, sizeof lines[kind].text, lines[kind].text);
    lines[kind].size = static_cast<std::uint8_t>(size);
  }
  return lines;
}

}  // namespace

constinit const std::array<GemKindLine, gemKindCount> gemKindLines = makeGemKindLines();

}  // namespace kestrivo

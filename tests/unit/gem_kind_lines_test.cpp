// The report lines of the quick walk's kinds of gem, which the compiler makes.

#include "driver/gem_kind_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gems/gem_walk.h"
#include "reference/reference_picture.h"

namespace kestrivo {
namespace {

TEST(GemKindLines, EveryKindHasTheReferenceLineOfItsNameAndValue) {
  // Made while compiling, by the same code that makes a line at run time: each must be
  // the slow reference's field, " gp " and the name, for every kind of the walk's tables.
  std::size_t named = 0;
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) {
    const std::string_view name = gemWalkTables.name[kind / gem_walk::classStride].view();
    if (name.empty()) continue;  // no gem has this id
    ++named;
    const float value = gemWalkTables.value[kind];
    const GemKindLine& line = gemKindLines[kind];
    ASSERT_EQ(std::string_view(line.text, line.size),
              reference::referenceNumericField(value, reportField) + " gp " + std::string(name))
        << "kind " << kind;
  }
  EXPECT_GT(named, 1000u);
}

TEST(GemKindLines, AKindsLineIsCopiedWholeAndEndsWhereItsLengthSays) {
  const std::size_t kind = 3;  // the first gem of the walk's tables, varied by class 3
  char out[GemKindLine::capacity + 1];
  out[GemKindLine::capacity] = '#';
  const std::size_t size = writeGemKindLine(out, kind);
  EXPECT_EQ(std::string_view(out, size),
            std::string_view(gemKindLines[kind].text, gemKindLines[kind].size));
  EXPECT_EQ(out[GemKindLine::capacity], '#');  // nothing past the capacity
}

}  // namespace
}  // namespace kestrivo

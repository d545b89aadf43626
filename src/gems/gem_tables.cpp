#include "gems/gem_tables.h"

namespace kestrivo {
namespace {
constexpr GemTableEntry stubTable[] = {{1, 100, "Stub"}};  // TODO: stub
}

GemCategory categoryForRoll(int) { return GemCategory::Base10; }
std::optional<float> baseValue(GemCategory) { return 10.0f; }
std::span<const GemTableEntry> gemTable(GemCategory) { return stubTable; }
const GemTableEntry& entryForRoll(GemCategory, int) { return stubTable[0]; }

}  // namespace kestrivo

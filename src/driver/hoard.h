#pragma once
// A run's gems as a hoard: identical gems (the same name and value) grouped, with counts
// and exact subtotals, by category and in all. It keeps a count per kind of the quick walk
// and one per distinct gem of the rules, so its memory stays the same for any count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "gems/gem_table_data.h"
#include "gems/gem_walk.h"

namespace kestrivo {

// Gems of one name and one value.
struct HoardGroup {
  std::string_view name;
  GemCategory category = GemCategory::Base10;
  float value = 0.0f;
  std::uint64_t count = 0;
  std::uint64_t subtotalCents = 0;  // count x the value as a report line shows it
};

struct HoardCategory {
  GemCategory category = GemCategory::Base10;
  std::uint64_t count = 0;
  std::uint64_t subtotalCents = 0;
};

// Groups in the order a game master reads them: by category from Base5000 down to Base10
// (the reverse of the category roll's order), within a category by value from high to
// low, then by name. The categories in the same order, those with gems alone.
struct Hoard {
  std::vector<HoardGroup> groups;
  std::vector<HoardCategory> categories;
  std::uint64_t count = 0;
  std::uint64_t exactTotalCents = 0;
};

class HoardTally {
 public:
  HoardTally();

  // Inline, and no more than an increment: a long run adds millions of gems.
  void addKind(std::uint16_t kind) { ++(*kindCounts_)[kind]; }
  void add(const RolledGem& rolled);

  Hoard hoard() const;
  // The sum of the gems' values as their report lines show them, in cents.
  std::uint64_t exactTotalCents() const;

 private:
  using RuledKey = std::tuple<GemCategory, std::string_view, std::uint32_t>;  // value's bits

  // On the heap: a short run does not clear it on its stack.
  std::unique_ptr<std::array<std::uint32_t, gemKindCount>> kindCounts_;
  std::map<RuledKey, std::uint64_t> ruledCounts_;
};

}  // namespace kestrivo

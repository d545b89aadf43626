/*
 * Keeps two sets of running counts, an array indexed by walk kind and a map for gems of the rules,
 * and turns them into sorted groups with totals in whole cents. Adding a gem only raises one
 * count; grouping and sums wait until a result is asked for, and asking leaves the counts
 * unchanged.
 */
#include "driver/hoard.h"

#include <algorithm>
#include <bit>

#include "report/amounts.h"

namespace kestrivo {
namespace {

// Base5000 first, Base10 last: the reverse of the category roll's order, which is the
// order of the enumeration.
int rankOf(GemCategory category) { return -static_cast<int>(category); }

bool readsBefore(const HoardGroup& a, const HoardGroup& b) {
  if (a.category != b.category) return rankOf(a.category) < rankOf(b.category);
  if (a.value != b.value) return a.value > b.value;
  return a.name < b.name;
}

}  // namespace

HoardTally::HoardTally()
    : kindCounts_(std::make_unique<std::array<std::uint32_t, gemKindCount>>()) {}

// The key holds a view of the name, not a copy, so the name's characters must outlive the tally
// and each Hoard made from it.
void HoardTally::add(const RolledGem& rolled) {
  ++ruledCounts_[{rolled.category, rolled.gem.name,
                  std::bit_cast<std::uint32_t>(rolled.gem.value)}];
}

Hoard HoardTally::hoard() const {
  // Kinds of the walk and gems of the rules may be the same gem: they are grouped by
  // category, name and value alike.
  std::map<RuledKey, std::uint64_t> counts = ruledCounts_;
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) {
    const std::uint32_t count = (*kindCounts_)[kind];
    // Without this skip, the indexing below would insert a group with a count of 0.
    if (count == 0) continue;
    const RolledGem rolled = rolledGemOfKind(kind);
    counts[{rolled.category, rolled.gem.name, std::bit_cast<std::uint32_t>(rolled.gem.value)}] +=
        count;
  }
  Hoard hoard;
  hoard.groups.reserve(counts.size());
  for (const auto& [key, count] : counts) {
    const auto& [category, name, bits] = key;
    const float value = std::bit_cast<float>(bits);
    hoard.groups.push_back({name, category, value, count, count * centsOf(value)});
  }
  std::sort(hoard.groups.begin(), hoard.groups.end(), readsBefore);
  // Needs the sorted order: a category entry opens only when the category differs from the last
  // one, so unsorted groups could split one category into several entries.
  for (const HoardGroup& group : hoard.groups) {
    if (hoard.categories.empty() || hoard.categories.back().category != group.category)
      hoard.categories.push_back({group.category, 0, 0});
    hoard.categories.back().count += group.count;
    hoard.categories.back().subtotalCents += group.subtotalCents;
    hoard.count += group.count;
    hoard.exactTotalCents += group.subtotalCents;
  }
  return hoard;
}

// Needs no merging: a gem counted in both stores, say 2 and 3 times at 1250 cents, adds 2500 and
// 3750 to the same sum.
std::uint64_t HoardTally::exactTotalCents() const {
  std::uint64_t cents = 0;
  for (std::size_t kind = 0; kind < gemKindCount; ++kind) {
    const std::uint32_t count = (*kindCounts_)[kind];
    if (count != 0) cents += count * centsOf(gemOfKind(kind).value);
  }
  for (const auto& [key, count] : ruledCounts_)
    cents += count * centsOf(std::bit_cast<float>(std::get<2>(key)));
  return cents;
}

}  // namespace kestrivo

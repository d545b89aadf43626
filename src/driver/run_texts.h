#pragma once
// What a run shows when it rolls nothing, and what a count it read asks of it.

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "driver/count_parser.h"

namespace kestrivo {

inline constexpr std::array<std::string_view, 8> usageText = {
    "Usage:  KESTRIVO n",
    "",
    "  n is the number of gems to roll-up.  Gems are selected from tables",
    "  found in the Forgotten Realms Adventures book by TSR for the AD&D",
    "  Role-Playing game.  A treasure generator may soon follow.  If you",
    "  have any comments or suggestions please let me know.  I can be",
    "  reached through the issue tracker of this tool's project, where",
    "  every comment, report and suggestion is welcome.",
};

// The gem counter is single precision: 2^24 + 1 rounds back to 2^24, so the counter could
// never pass a count this large.
inline constexpr float firstUnreachableCount = 16777216.0f;

// What a run does with the count it read: the usage text for a count below 1, the error
// report for a count that cannot be read or that is firstUnreachableCount or more,
// otherwise that many gems.
struct UsageWanted {};
using CountPlan = std::variant<UsageWanted, CountError, float>;
CountPlan planFor(const CountResult& count);

// The error report's line: "Overflow in module KESTRIVO at address 0A3C:01F6".
std::string errorReportLine(CountError error);

}  // namespace kestrivo

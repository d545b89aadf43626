/*
 * Turns cents and counts into text with integer arithmetic alone, so large sums keep every digit;
 * the public functions only choose grouping and trimming for the helpers they share.
 */
#include "report/amounts.h"

namespace kestrivo {
namespace {

// The whole part's digits, with a comma before each group of three when `grouped`.
std::string wholeDigits(std::uint64_t whole, bool grouped) {
  std::string reversed;
  int inGroup = 0;
  // The body runs once even for zero, which gives "0".
  do {
    // The comma waits for a further digit: 123456 gives "123,456", with none in front.
    if (grouped && inGroup == 3) {
      reversed += ',';
      inGroup = 0;
    }
    reversed += static_cast<char>('0' + whole % 10);
    whole /= 10;
    ++inGroup;
  } while (whole != 0);
  return {reversed.rbegin(), reversed.rend()};
}

std::string amountText(std::uint64_t cents, bool grouped, bool trimmed) {
  std::string text = wholeDigits(cents / 100, grouped);
  const auto hundredths = static_cast<unsigned>(cents % 100);
  if (trimmed && hundredths == 0) return text;
  text += '.';
  text += static_cast<char>('0' + hundredths / 10);
  // Trimmed, 1250 cents give "12.5", but 1205 keep "12.05".
  if (!trimmed || hundredths % 10 != 0) text += static_cast<char>('0' + hundredths % 10);
  return text;
}

}  // namespace

std::string plainAmount(std::uint64_t cents, bool trimmed) {
  return amountText(cents, false, trimmed);
}

std::string groupedAmount(std::uint64_t cents) { return amountText(cents, true, false); }

std::string groupedCount(std::uint64_t count) { return wholeDigits(count, true); }

}  // namespace kestrivo

#include "reference/reference_picture.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrivo::reference {
namespace {

// A non-negative whole number in base 10^9, least significant limb first.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) {
    limbs_.reserve(16);  // m x 5^149, the largest number made, takes 13 limbs
    do {
      limbs_.push_back(static_cast<std::uint32_t>(value % Base));
      value /= Base;
    } while (value != 0);
  }

  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product % Base);
      carry = product / Base;
    }
    for (; carry != 0; carry /= Base) limbs_.push_back(static_cast<std::uint32_t>(carry % Base));
  }

  // Multiplies by base^count, by as many factors at a time as fit in 32 bits.
  void multiplyByPower(std::uint32_t base, int count) {
    while (count > 0) {
      std::uint64_t factor = 1;
      for (; count > 0 && factor * base <= 0xFFFFFFFFu; --count) factor *= base;
      multiply(static_cast<std::uint32_t>(factor));
    }
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    text.reserve(9 * limbs_.size());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      text.append(9 - part.size(), '0').append(part);
    }
    return text;
  }

 private:
  static constexpr std::uint64_t Base = 1'000'000'000;
  std::vector<std::uint32_t> limbs_;
};

// A decimal number as a digit string with the point after the first `point` digits.
// There is always at least one digit before the point (it may be '0').
struct Decimal {
  std::string digits;
  int point = 0;
};

// The exact value of a non-negative float, m x 2^q.
Decimal exactDecimal(std::uint32_t magnitudeBits) {
  const std::uint32_t biased = magnitudeBits >> 23;
  std::uint64_t m = magnitudeBits & 0x7FFFFFu;
  int q = -149;
  if (biased != 0) {
    m += 0x800000u;
    q = static_cast<int>(biased) - 150;
  }
  BigNumber number(m);
  if (q >= 0) {
    // Whole: m x 2^q.
    number.multiplyByPower(2, q);
    Decimal exact{number.digits(), 0};
    exact.point = static_cast<int>(exact.digits.size());
    return exact;
  }
  // m / 2^-q = m x 5^-q / 10^-q: the digits of m x 5^-q with -q of them after the point.
  number.multiplyByPower(5, -q);
  std::string digits = number.digits();
  const auto fraction = static_cast<std::size_t>(-q);
  if (digits.size() <= fraction) digits.insert(0, fraction + 1 - digits.size(), '0');
  return {digits, static_cast<int>(digits.size() - fraction)};
}

// Keeps the first `kept` digits (kept >= 1), rounding half up on the next one; a carry out
// of the first digit puts a new '1' in front. Dropped digits before the point become
// zeros; missing digits are zeros.
void roundAt(Decimal& number, std::size_t kept) {
  const bool up = number.digits.size() > kept && number.digits[kept] >= '5';
  number.digits.resize(kept, '0');
  if (up) {
    std::size_t i = kept;
    while (i > 0 && number.digits[i - 1] == '9') number.digits[--i] = '0';
    if (i == 0) {
      number.digits.insert(0, 1, '1');
      ++number.point;
    } else {
      ++number.digits[i - 1];
    }
  }
  const auto point = static_cast<std::size_t>(number.point);
  if (number.digits.size() < point) number.digits.resize(point, '0');
}

std::size_t firstNonZero(const Decimal& number) {
  const std::size_t at = number.digits.find_first_not_of('0');
  return at == std::string::npos ? number.digits.size() : at;
}

std::string grouped(const std::string& digits) {
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string exponentialForm(Decimal figure, bool negative, NumericField field) {
  const int positions = field.integerPositions;
  const int places = field.decimalPlaces;
  const int leading = positions >= 2 ? positions - 1 : (places == 0 ? 1 : 0);
  const auto significant = static_cast<std::size_t>(leading + places);
  roundAt(figure, firstNonZero(figure) + significant);
  const std::size_t first = firstNonZero(figure);
  const std::string shown = figure.digits.substr(first, significant);
  // The place of the first significant digit, as a power of ten.
  const int firstPlace = figure.point - 1 - static_cast<int>(first);
  const int exponent = firstPlace - (leading - 1);
  const std::string size = std::to_string(exponent < 0 ? -exponent : exponent);
  return std::string("%") + (negative ? "-" : " ") +
         shown.substr(0, static_cast<std::size_t>(leading)) + "." +
         shown.substr(static_cast<std::size_t>(leading)) + "E" + (exponent < 0 ? "-" : "+") +
         std::string(size.size() < 2 ? 2 - size.size() : 0, '0') + size;
}

}  // namespace

std::string referenceNumericField(float value, NumericField field) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const bool signBit = (bits >> 31) != 0;
  const std::uint32_t magnitudeBits = bits & 0x7FFFFFFFu;
  if ((magnitudeBits >> 23) == 0xFF) {
    if ((magnitudeBits & 0x7FFFFFu) != 0) return "%NAN";
    return signBit ? "%-INF" : "%INF";
  }
  const bool negative = signBit && magnitudeBits != 0;

  // The exact value, then 16 significant digits, rounded half up at the 17th.
  Decimal figure = exactDecimal(magnitudeBits);
  if (firstNonZero(figure) < figure.digits.size()) roundAt(figure, firstNonZero(figure) + 16);

  // Then D decimal places, rounded half up.
  const int places = field.decimalPlaces;
  Decimal rounded = figure;
  roundAt(rounded, static_cast<std::size_t>(rounded.point + places));
  std::string integerDigits = rounded.digits.substr(0, static_cast<std::size_t>(rounded.point));
  const std::string decimals = rounded.digits.substr(static_cast<std::size_t>(rounded.point));
  integerDigits.erase(0, integerDigits.find_first_not_of('0'));  // all of it when zero

  const std::string sign = negative ? "-" : "";
  std::string integerText = sign + (field.groupThousands ? grouped(integerDigits) : integerDigits);
  const int width = static_cast<int>(integerText.size());
  const int positions = field.integerPositions;

  if (width <= positions) {
    if (integerDigits.empty() && width < positions) integerText += "0";
    return std::string(static_cast<std::size_t>(positions) - integerText.size(), ' ') +
           integerText + "." + decimals;
  }
  if (width <= positions + 4) return "%" + integerText + "." + decimals;
  return exponentialForm(figure, negative, field);
}

NumericField readNumericField(std::string_view picture) {
  NumericField field;
  std::size_t i = 0;
  for (; i < picture.size() && (picture[i] == '#' || picture[i] == ','); ++i) {
    ++field.integerPositions;
    if (picture[i] == ',') field.groupThousands = true;
  }
  if (i + 1 < picture.size() && picture[i] == '.' && picture[i + 1] == '#') {
    for (++i; i < picture.size() && picture[i] == '#'; ++i) ++field.decimalPlaces;
  }
  return field;
}

}  // namespace kestrivo::reference

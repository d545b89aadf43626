#include "driver/count_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kestrivo {
namespace {

// The marks that may follow a number: "!", "#", "%" and "&".
enum class TypeMark { None, Single, Double, Integer, Long };

// Every decimal of 2^128 - 2^103 or more rounds to infinity in single precision.
constexpr double overflowBoundary = 0x1.ffffffp127;

// Only this many significant digits of a decimal number count; later ones are dropped.
constexpr int significantDigitLimit = 18;

// A written exponent beyond this magnitude counts as this.
constexpr int exponentLimit = 32767;

// Powers of ten past these give infinity or zero for any 18 digits in double precision,
// so clamping to them changes no result and keeps the exponent text short.
constexpr std::int64_t largestUsefulPower = 400;
constexpr std::int64_t smallestUsefulPower = -400;

constexpr char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool isSign(char c) { return c == '+' || c == '-'; }

// Skipped in front of the number; a carriage return is not among them.
constexpr bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Ignored anywhere inside a decimal number and between it and its type mark.
constexpr bool isInnerBlank(char c) { return isLeadingBlank(c) || c == '\r'; }

constexpr bool isExponentLetter(char c) { return upperCase(c) == 'E' || upperCase(c) == 'D'; }

TypeMark markAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return TypeMark::None;
  switch (text[at]) {
    case '!': return TypeMark::Single;
    case '#': return TypeMark::Double;
    case '%': return TypeMark::Integer;
    case '&': return TypeMark::Long;
    default: return TypeMark::None;
  }
}

// Rounds a value below the overflow boundary to the count; a negative zero reads as 0.
float toCount(double value) {
  const auto count = static_cast<float>(value);
  return count == 0.0f ? 0.0f : count;
}

// ---- The decimal form ----

// What the decimal scanner saw: the significant digits and where the point stands.
struct DecimalNumber {
  bool negative = false;
  bool hasDigit = false;  // any digit before the exponent, zeros included
  bool hasPoint = false;
  bool hasExponent = false;
  std::array<char, significantDigitLimit> digits{};
  int digitCount = 0;
  // The value is digits x 10^(shift + exponent): dropped digits before the point raise
  // the power, kept digits and leading zeros after it lower it.
  std::int64_t shift = 0;
  int exponent = 0;  // as written, clamped to the exponent limit
};

void addMantissaDigit(DecimalNumber& number, char digit) {
  number.hasDigit = true;
  if (number.digitCount == 0 && digit == '0') {  // a leading zero only holds a place
    if (number.hasPoint) --number.shift;
  } else if (number.digitCount < significantDigitLimit) {
    number.digits[static_cast<std::size_t>(number.digitCount++)] = digit;
    if (number.hasPoint) --number.shift;
  } else if (!number.hasPoint) {  // dropped, but it still moves the point
    ++number.shift;
  }
}

// Steps over one character of text and the blanks after it.
class DecimalScanner {
 public:
  explicit DecimalScanner(std::string_view text) : text_(text) {}

  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  std::size_t position() const { return at_; }

  void advance() {
    ++at_;
    while (at_ < text_.size() && isInnerBlank(text_[at_])) ++at_;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

void scanExponent(DecimalScanner& scanner, DecimalNumber& number) {
  number.hasExponent = true;
  scanner.advance();
  bool negative = false;
  if (isSign(scanner.peek())) {
    negative = scanner.peek() == '-';
    scanner.advance();
  }
  int magnitude = 0;
  for (char c = scanner.peek(); isDigit(c); c = scanner.peek()) {
    magnitude = std::min(magnitude * 10 + (c - '0'), exponentLimit);
    scanner.advance();
  }
  number.exponent = negative ? -magnitude : magnitude;
}

// Reads a decimal number from the start of text and leaves the scanner on the character
// after it (blanks skipped), where a type mark may stand.
DecimalNumber scanDecimal(DecimalScanner& scanner) {
  DecimalNumber number;
  if (isSign(scanner.peek())) {
    number.negative = scanner.peek() == '-';
    scanner.advance();
  }
  for (char c = scanner.peek();; c = scanner.peek()) {
    if (isDigit(c)) {
      addMantissaDigit(number, c);
    } else if (c == '.' && !number.hasPoint) {
      number.hasPoint = true;
    } else {
      break;
    }
    scanner.advance();
  }
  if (isExponentLetter(scanner.peek())) scanExponent(scanner, number);
  return number;
}

// The nearest double of the text "digits e power", which holds no sign. The C library's
// strtod rounds correctly and gives HUGE_VAL past the largest double and the nearest tiny
// value (or zero) below the smallest; the text is NUL-terminated, plain digits and an
// exponent, so no locale or special form can change its reading. (It also keeps the
// tool clear of the maths library that the C++ reader's rounding-mode calls bring in.)
double nearestDouble(const char* first) { return std::strtod(first, nullptr); }

// The nearest double of digits x 10^power, through a correctly rounding reader.
double decimalValue(const DecimalNumber& number) {
  if (number.digitCount == 0) return 0.0;
  const std::int64_t power =
      std::clamp(number.shift + number.exponent, smallestUsefulPower, largestUsefulPower);
  std::array<char, significantDigitLimit + 8> buffer{};
  char* end = std::copy_n(number.digits.begin(), number.digitCount, buffer.begin());
  *end++ = 'e';
  end = std::to_chars(end, buffer.end() - 1, power).ptr;
  *end = '\0';
  const double magnitude = nearestDouble(buffer.data());
  return number.negative ? -magnitude : magnitude;
}

// "%" and "&" want a whole number in their range, written without point or exponent.
bool decimalFitsMark(const DecimalNumber& number, double value, TypeMark mark) {
  if (mark != TypeMark::Integer && mark != TypeMark::Long) return true;
  if (!number.hasDigit || number.hasPoint || number.hasExponent) return false;
  return mark == TypeMark::Integer ? value >= -32768.0 && value <= 32767.0
                                   : value >= -2147483648.0 && value <= 2147483647.0;
}

CountResult readDecimal(std::string_view text) {
  DecimalScanner scanner(text);
  const DecimalNumber number = scanDecimal(scanner);
  const TypeMark mark = markAt(text, scanner.position());
  const double value = decimalValue(number);
  // A value too large fails with Overflow whatever mark follows it; the negated test
  // catches infinity as well.
  if (!(std::fabs(value) < overflowBoundary)) return CountError::Overflow;
  if (!decimalFitsMark(number, value, mark)) return CountError::TypeMismatch;
  return toCount(value);
}

// ---- The radix form ----

int digitValue(char c, unsigned radix) {
  const char upper = upperCase(c);
  int value = -1;
  if (isDigit(upper)) value = upper - '0';
  if (upper >= 'A' && upper <= 'F') value = upper - 'A' + 10;
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

// What the radix scanner saw: the digits as an unsigned number of at most 32 bits.
struct RadixNumber {
  bool negative = false;
  bool hasDigit = false;
  std::uint64_t digits = 0;
  bool tooLarge = false;  // the digits are worth more than 32 bits
  std::size_t end = 0;    // where a type mark may stand
};

// text starts right after the "&"; no blank is allowed anywhere inside the radix form.
RadixNumber scanRadix(std::string_view text) {
  RadixNumber number;
  std::size_t at = 0;
  unsigned radix = 8;
  if (at < text.size() && upperCase(text[at]) == 'H') {
    radix = 16;
    ++at;
  } else if (at < text.size() && upperCase(text[at]) == 'O') {
    ++at;
  }
  if (at < text.size() && isSign(text[at])) number.negative = text[at++] == '-';
  for (; at < text.size(); ++at) {
    const int digit = digitValue(text[at], radix);
    if (digit < 0) break;
    number.hasDigit = true;
    number.digits = number.digits * radix + static_cast<unsigned>(digit);
    if (number.digits > UINT32_MAX) {
      number.tooLarge = true;
      break;
    }
  }
  number.end = at;
  return number;
}

// The 32-bit pattern, read as 16 bits when its upper half is clear and "&" does not ask
// for 32.
std::int32_t radixValue(const RadixNumber& number, TypeMark mark) {
  const auto pattern =
      static_cast<std::uint32_t>(number.negative ? 0u - number.digits : number.digits);
  if ((pattern >> 16) == 0 && mark != TypeMark::Long) return static_cast<std::int16_t>(pattern);
  return static_cast<std::int32_t>(pattern);
}

bool radixFitsMark(const RadixNumber& number, std::int32_t value, TypeMark mark) {
  if (mark == TypeMark::Integer) return number.hasDigit && value >= -32768 && value <= 32767;
  if (mark != TypeMark::Long) return true;
  // For "&" the range is that of the digits and sign, before the 32-bit wrap.
  const auto digits = static_cast<std::int64_t>(number.digits);
  const std::int64_t signedDigits = number.negative ? -digits : digits;
  return number.hasDigit && signedDigits >= INT32_MIN && signedDigits <= INT32_MAX;
}

CountResult readRadix(std::string_view text) {
  const RadixNumber number = scanRadix(text);
  // Read left to right, the number fails before any type mark is looked at.
  if (number.tooLarge) return CountError::Overflow;
  const TypeMark mark = markAt(text, number.end);
  const std::int32_t value = radixValue(number, mark);
  if (!radixFitsMark(number, value, mark)) return CountError::TypeMismatch;
  return static_cast<float>(value);
}

}  // namespace

std::string_view messageOf(CountError error) {
  return error == CountError::Overflow ? "Overflow" : "Type mismatch";
}

CountResult parseCount(std::string_view argumentText) {
  std::size_t start = 0;
  while (start < argumentText.size() && isLeadingBlank(argumentText[start])) ++start;
  const std::string_view rest = argumentText.substr(start);
  if (!rest.empty() && rest.front() == '&') return readRadix(rest.substr(1));
  return readDecimal(rest);
}

}  // namespace kestrivo

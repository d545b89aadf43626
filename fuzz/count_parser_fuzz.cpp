// libFuzzer target for parseCount. Besides crashes and undefined behaviour it checks what
// must hold for every argument text:
// - the result is a finite single-precision count (never -0) or one of the two errors;
// - the same text always gives the same result;
// - text after the number cannot change it: appending "x" or " x" changes nothing, since
//   neither a blank nor an "x" continues a number or forms a type mark, and a pending "&"
//   with no digits reads as 0 whatever non-digit follows;
// - a blank in front and the case of the letters change nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "driver/count_parser.h"

namespace {

using kestrivo::CountError;
using kestrivo::CountResult;
using kestrivo::parseCount;

bool isSound(const CountResult& result) {
  if (const auto* error = std::get_if<CountError>(&result)) {
    return *error == CountError::Overflow || *error == CountError::TypeMismatch;
  }
  const float count = std::get<float>(result);
  return std::isfinite(count) && !(count == 0.0f && std::signbit(count));
}

// Bit for bit, so that neighbouring floats and the two zeros differ.
bool same(const CountResult& a, const CountResult& b) {
  if (a.index() != b.index()) return false;
  if (const auto* error = std::get_if<CountError>(&a)) return *error == std::get<CountError>(b);
  const float x = std::get<float>(a);
  const float y = std::get<float>(b);
  return std::memcmp(&x, &y, sizeof x) == 0;
}

void describe(const char* label, const CountResult& result) {
  if (const auto* error = std::get_if<CountError>(&result)) {
    std::fprintf(stderr, "  %s: %s\n", label, std::string(messageOf(*error)).c_str());
  } else {
    std::fprintf(stderr, "  %s: %a\n", label, static_cast<double>(std::get<float>(result)));
  }
}

void fail(const char* property, std::string_view text, const CountResult& expected,
          const CountResult& actual) {
  std::fprintf(stderr, "property broken: %s\n  text (%zu bytes):", property, text.size());
  for (const char c : text) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
  std::fprintf(stderr, "\n");
  describe("expected", expected);
  describe("actual", actual);
  std::abort();
}

void expectSame(const char* property, std::string_view text, const CountResult& expected,
                const std::string& variant) {
  const CountResult actual = parseCount(variant);
  if (!same(expected, actual)) fail(property, text, expected, actual);
}

std::string upperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CountResult result = parseCount(text);
  if (!isSound(result)) fail("a finite count or a CountError", text, result, result);
  expectSame("the same text, the same result", text, result, std::string(text));
  expectSame("appending \" x\" is neutral", text, result, std::string(text) + " x");
  expectSame("appending \"x\" is neutral", text, result, std::string(text) + "x");
  expectSame("a leading blank is neutral", text, result, " " + std::string(text));
  expectSame("letters count the same in either case", text, result, upperCased(text));
  return 0;
}

#include "report/json_report.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "report/amounts.h"

namespace kestrivo {
namespace {

// A longer name, or one that needs escapes, is written on a slower road.
constexpr std::size_t longestPlainName = 64;

// The longest gem entry: about 100 characters of keys and punctuation, a plain name, a
// category and a face name, two numbers of at most 48 characters and a 10-digit amount.
constexpr std::size_t gemEntryCapacity = 384;

// Copies the text to `out`; gives where it ends.
char* copyText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// A JSON string. Gem names and the other texts are plain ASCII; quotes, backslashes and
// control characters are escaped all the same, so the document stays valid whatever.
void appendString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      constexpr char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[(c >> 4) & 0xF];
      out += hex[c & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

// A short name known to need no escape (table names, category and face names).
char* writePlainString(char* out, std::string_view text) {
  *out++ = '"';
  out = copyText(out, text);
  *out++ = '"';
  return out;
}

// At most 10 digits.
char* writeWholeNumber(char* out, std::uint32_t number) {
  return std::to_chars(out, out + 10, number).ptr;
}

std::string seedObject(const JsonSeed& seed) {
  // H:MM:SS.hh: the hours without a leading zero, everything else in two digits.
  const auto two = [](int n) {
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
  };
  const TimeOfDay& time = seed.time;
  std::string text = "{\"time\": \"" + std::to_string(time.hours) + ":" + two(time.minutes) + ":" +
                     two(time.seconds) + "." + two(time.hundredths) + "\", \"word\": ";
  text += std::to_string(seed.word);
  text += '}';
  return text;
}

bool plainText(std::string_view text) {
  for (const char c : text)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// "\"total\": T, \"exact_total\": E}\n": the rules' total and the exact one, at most two
// decimals.
std::string totalsText(float total, std::uint64_t exactTotalCents) {
  char number[48];
  std::string text = "\"total\": ";
  text.append(number, static_cast<std::size_t>(writeJsonNumber(number, total) - number));
  return text + ", \"exact_total\": " + plainAmount(exactTotalCents, true) + "}\n";
}

}  // namespace

char* writeJsonNumber(char* out, float value) {
  // JSON has no infinity; a value doubled past the largest float is no number any more.
  if (!std::isfinite(value)) return copyText(out, "null");
  return std::to_chars(out, out + 48, value, std::chars_format::fixed).ptr;
}

// Everything of a gem entry after its name.
char* JsonReport::writeGemFields(char* out, const JsonGem& gem) {
  out = copyText(out, ", \"category\": ");
  out = writePlainString(out, gem.category);
  out = copyText(out, ", \"base_value\": ");
  out = numbers_.write(out, gem.baseValue);
  out = copyText(out, ", \"value\": ");
  out = numbers_.write(out, gem.value);
  out = copyText(out, ", \"variation\": ");
  if (!gem.variation) return copyText(out, "null}");
  out = copyText(out, "{\"face\": ");
  out = writePlainString(out, gem.variation->face);
  if (!gem.variation->amountKey.empty()) {
    out = copyText(out, ", ");
    out = writePlainString(out, gem.variation->amountKey);
    out = copyText(out, ": ");
    out = writeWholeNumber(out, gem.variation->amount);
  }
  return copyText(out, "}}");
}

JsonNumberMemo::JsonNumberMemo() : slots_(new Slot[slotCount]) {
  // Every slot starts as a NaN, whose text is null like that of any value not finite (and
  // no gem value is one).
  for (std::size_t i = 0; i < slotCount; ++i) {
    slots_[i].bits = 0xFFFFFFFF;
    slots_[i].length = 4;
    std::memcpy(slots_[i].text, "null", 4);
  }
}

char* JsonNumberMemo::write(char* out, float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  Slot& slot = slots_[(bits * 0x9E3779B1u) >> 24];  // the top 8 bits of a Fibonacci hash
  if (slot.bits == bits) return copyText(out, {slot.text, slot.length});
  char* end = writeJsonNumber(out, value);
  const auto length = static_cast<std::size_t>(end - out);
  if (length <= longestKept && std::isfinite(value)) {
    slot.bits = bits;
    slot.length = static_cast<std::uint8_t>(length);
    std::memcpy(slot.text, out, length);
  }
  return end;
}

void JsonReport::begin(const JsonSeed& seed, std::uint32_t count) {
  std::string head = "{\"version\": 1, \"seed\": " + seedObject(seed) + ", \"count\": ";
  head += std::to_string(count);
  head += ", \"gems\": [";
  output_.append(head);
  firstGem_ = true;
}

void JsonReport::gem(const JsonGem& gem) {
  using namespace std::string_view_literals;  // two lengths known at compile time, no strlen
  const std::string_view opening = firstGem_ ? "\n{\"name\": "sv : ",\n{\"name\": "sv;
  firstGem_ = false;
  if (gem.name.size() <= longestPlainName && plainText(gem.name)) {
    // Every gem of a run takes this road: the entry is made straight in the buffer.
    char* start = output_.claim(gemEntryCapacity);
    char* out = writePlainString(copyText(start, opening), gem.name);
    output_.commit(static_cast<std::size_t>(writeGemFields(out, gem) - start));
    return;
  }
  std::string entry(opening);
  appendString(entry, gem.name);
  const std::size_t named = entry.size();
  entry.resize(named + gemEntryCapacity);
  entry.resize(static_cast<std::size_t>(writeGemFields(entry.data() + named, gem) - entry.data()));
  output_.append(entry);
}

void JsonReport::end(float total, std::uint64_t exactTotalCents) {
  output_.append("\n], " + totalsText(total, exactTotalCents));
}

void JsonReport::openEntry() {
  output_.append(firstGem_ ? "\n{" : ",\n{");
  firstGem_ = false;
}

void JsonReport::beginSummary(const JsonSeed& seed, std::uint32_t count) {
  output_.append("{\"version\": 1, \"seed\": " + seedObject(seed) +
                 ", \"count\": " + std::to_string(count) + ", \"summary\": {\"groups\": [");
  firstGem_ = true;
}

void JsonReport::group(const JsonGroup& group) {
  openEntry();
  std::string entry = "\"name\": ";
  appendString(entry, group.name);
  entry += ", \"category\": ";
  appendString(entry, group.category);
  char number[48];
  entry += ", \"value\": ";
  entry.append(number, static_cast<std::size_t>(writeJsonNumber(number, group.value) - number));
  entry += ", \"count\": " + std::to_string(group.count);
  entry += ", \"subtotal\": " + plainAmount(group.subtotalCents, true) + "}";
  output_.append(entry);
}

void JsonReport::categories() {
  output_.append("\n], \"categories\": [");
  firstGem_ = true;
}

void JsonReport::category(std::string_view category, std::uint64_t count,
                          std::uint64_t subtotalCents) {
  openEntry();
  std::string entry = "\"category\": ";
  appendString(entry, category);
  entry += ", \"count\": " + std::to_string(count);
  entry += ", \"subtotal\": " + plainAmount(subtotalCents, true) + "}";
  output_.append(entry);
}

void JsonReport::endSummary(float total, std::uint64_t exactTotalCents) {
  output_.append("\n]}, " + totalsText(total, exactTotalCents));
}

void JsonReport::error(const JsonSeed& seed, std::string_view kind, std::string_view message) {
  std::string text = "{\"version\": 1, \"seed\": " + seedObject(seed) + ", \"error\": {\"kind\": ";
  appendString(text, kind);
  text += ", \"message\": ";
  appendString(text, message);
  text += "}}\n";
  output_.append(text);
}

}  // namespace kestrivo

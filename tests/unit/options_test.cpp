#include "driver/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace kestrivo {
namespace {

struct ParseCase {
  std::vector<const char*> arguments;
  // Either the options and the count text, or the error message.
  Options options;
  std::string countText;
  std::string error;
};

TimeOfDay at(int h, int m, int s, int hh = 0) { return {h, m, s, hh}; }

Options seedAt(TimeOfDay time, bool json = false) {
  Options options;
  options.seed = time;
  options.json = json;
  return options;
}

Options only(bool Options::*flag) {
  Options options;
  options.*flag = true;
  return options;
}

const std::string badTime = "--seed wants a time of day such as 12:34:56.78, not ";

TEST(ParseCommandLine, OptionTextsAndTheirResults) {
  const ParseCase cases[] = {
      // Without options everything is the count's text, joined as before.
      {{}, {}, "", ""},
      {{"5"}, {}, "5", ""},
      {{"1", "2"}, {}, "1 2", ""},
      {{"-5"}, {}, "-5", ""},  // one minus is a sign, not an option
      {{"", "5"}, {}, " 5", ""},
      {{" --json", "5"}, {}, " --json 5", ""},  // a blank in front: part of the count
      // An option stands anywhere before a lone "--"; the other arguments are the count's
      // text, joined as they stand.
      {{"5", "--json"}, only(&Options::json), "5", ""},
      {{"1", "--json", "2"}, only(&Options::json), "1 2", ""},
      {{"10", "--seed", "12:34:56.78"}, seedAt(at(12, 34, 56, 78)), "10", ""},
      {{"5", "gems", "--seed=1:00:00"}, seedAt(at(1, 0, 0)), "5 gems", ""},
      {{"--json", "5"}, only(&Options::json), "5", ""},
      {{"--help"}, only(&Options::help), "", ""},
      {{"--version", "x"}, only(&Options::version), "x", ""},
      {{"--seed=12:34:56.78", "10"}, seedAt(at(12, 34, 56, 78)), "10", ""},
      {{"--seed", "3:57:49.69", "10"}, seedAt(at(3, 57, 49, 69)), "10", ""},
      {{"--seed", "12:34:56", "--json", "3"}, seedAt(at(12, 34, 56), true), "3", ""},
      {{"--json", "--seed=0:00:00", "1"}, seedAt(at(0, 0, 0), true), "1", ""},
      // The short options, and the dashes that are none.
      {{"-h"}, only(&Options::help), "", ""},
      {{"5", "-V"}, only(&Options::version), "5", ""},
      {{"-s", "60"}, only(&Options::summary), "60", ""},
      {{"--summary", "--csv", "6"},
       [] {
         Options o;
         o.summary = o.csv = true;
         return o;
       }(),
       "6",
       ""},
      {{"-"}, {}, "-", ""},
      {{"-x"}, {}, "-x", ""},
      {{"-hV"}, {}, "-hV", ""},
      // A flag given again changes nothing; --seed again only with the same time.
      {{"--json", "--json", "5"}, only(&Options::json), "5", ""},
      {{"-h", "--help"}, only(&Options::help), "", ""},
      {{"--seed=1:00:00", "5", "--seed", "1:00:00.00"}, seedAt(at(1, 0, 0)), "5", ""},
      // A leap second, which a clock may read in any minute of some zones.
      {{"--seed", "23:59:60.50", "3"}, seedAt(at(23, 59, 60, 50)), "3", ""},
      {{"--seed", "12:29:60", "3"}, seedAt(at(12, 29, 60)), "3", ""},
      // "--" ends the options; what follows is the count even when it looks like one.
      {{"--", "5"}, {}, "5", ""},
      {{"--json", "--", "--json"}, only(&Options::json), "--json", ""},
      {{"--json", "--"}, only(&Options::json), "", ""},
      {{"5", "--", "-s", "--seed"}, {}, "5 -s --seed", ""},
      // Errors.
      {{"--jsn", "5"}, {}, "", "unknown option '--jsn'"},
      {{"--json=1"}, {}, "", "unknown option '--json=1'"},
      {{"---5"}, {}, "", "unknown option '---5'"},
      {{"--SEED=1:00:00"}, {}, "", "unknown option '--SEED=1:00:00'"},
      {{"--seed=1:00:00", "--seed", "2:00:00"}, {}, "", "--seed given twice with different times"},
      {{"5", "--jsn"}, {}, "", "unknown option '--jsn'"},
      {{"--csv", "--json", "5"}, {}, "", "--csv and --json cannot be given together"},
      {{"--seed", "12:00:61", "5"}, {}, "", badTime + "'12:00:61'"},
      {{"--seed=25:00", "5"}, {}, "", badTime + "'25:00'"},
      {{"--seed", "5"}, {}, "", badTime + "'5'"},
      {{"--seed", "--json", "5"}, {}, "", badTime + "'--json'"},
      {{"--seed"}, {}, "", "--seed wants a time of day such as 12:34:56.78"},
      {{"--seed="}, {}, "", "--seed wants a time of day such as 12:34:56.78"},
      {{"--seed", ""}, {}, "", "--seed wants a time of day such as 12:34:56.78"},
      // The message stays one line of printable ASCII, whatever the argument holds.
      {{"--a\nb\\c\x7f\xe9"}, {}, "", "unknown option '--a\\x0Ab\\\\c\\x7F\\xE9'"},
      {{"--seed", "1:00:00\r"}, {}, "", badTime + "'1:00:00\\x0D'"},
      // The first error stops the reading.
      {{"--jsn", "--seed"}, {}, "", "unknown option '--jsn'"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const char* argument : c.arguments) (shown += argument) += "|";
    SCOPED_TRACE(shown);
    const auto parsed = parseCommandLine(c.arguments);
    if (!c.error.empty()) {
      ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
      EXPECT_EQ(std::get<OptionError>(parsed).message, c.error);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed))
        << std::get<OptionError>(parsed).message;
    const CommandLine& line = std::get<CommandLine>(parsed);
    EXPECT_EQ(line.countText, c.countText);
    EXPECT_EQ(line.options.json, c.options.json);
    EXPECT_EQ(line.options.csv, c.options.csv);
    EXPECT_EQ(line.options.summary, c.options.summary);
    EXPECT_EQ(line.options.help, c.options.help);
    EXPECT_EQ(line.options.version, c.options.version);
    ASSERT_EQ(line.options.seed.has_value(), c.options.seed.has_value());
    if (c.options.seed) {
      EXPECT_EQ(line.options.seed->hours, c.options.seed->hours);
      EXPECT_EQ(line.options.seed->minutes, c.options.seed->minutes);
      EXPECT_EQ(line.options.seed->seconds, c.options.seed->seconds);
      EXPECT_EQ(line.options.seed->hundredths, c.options.seed->hundredths);
    }
  }
}

TEST(ParseTimeOfDay, TimesAndNonTimes) {
  struct Case {
    const char* text;
    std::optional<TimeOfDay> time;
  };
  const Case cases[] = {
      {"12:34:56.78", at(12, 34, 56, 78)},
      {"3:57:49.69", at(3, 57, 49, 69)},
      {"03:57:49.69", at(3, 57, 49, 69)},  // two digits of hours may have a leading zero
      {"12:34:56", at(12, 34, 56, 0)},     // hundredths left out are 0
      {"0:00:00.00", at(0, 0, 0, 0)},
      {"00:00:00", at(0, 0, 0, 0)},
      {"23:59:59.99", at(23, 59, 59, 99)},
      {"9:05:07.01", at(9, 5, 7, 1)},
      {"24:00:00", std::nullopt},
      {"1:2:3", std::nullopt},
      {"12:34:56.7", std::nullopt},
      {"12:34:56.789", std::nullopt},
      {"12:34:56.", std::nullopt},
      {"12:60:00", std::nullopt},
      {"12:00:60", at(12, 0, 60)},  // a leap second
      {"12:00:61", std::nullopt},
      {"25:00", std::nullopt},
      {"123:00:00", std::nullopt},
      {"1:00", std::nullopt},
      {":00:00", std::nullopt},
      {"1:00:00 ", std::nullopt},
      {" 1:00:00", std::nullopt},
      {"+1:00:00", std::nullopt},
      {"1:00:00,50", std::nullopt},
      {"1:0a:00", std::nullopt},
      {"12.34.56", std::nullopt},
      {"", std::nullopt},
      {"1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<TimeOfDay> time = parseTimeOfDay(c.text);
    ASSERT_EQ(time.has_value(), c.time.has_value());
    if (!time) continue;
    EXPECT_EQ(time->hours, c.time->hours);
    EXPECT_EQ(time->minutes, c.time->minutes);
    EXPECT_EQ(time->seconds, c.time->seconds);
    EXPECT_EQ(time->hundredths, c.time->hundredths);
  }
}

TEST(ParseTimeOfDay, EverySecondOfTheDayReadsBackInBothForms) {
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 60; ++m)
      for (int s = 0; s < 60; ++s) {
        const int hh = (h * 3600 + m * 60 + s) % 100;
        char shortForm[48];
        char longForm[48];
        std::snprintf(shortForm, sizeof shortForm, "%d:%02d:%02d.%02d", h, m, s, hh);
        std::snprintf(longForm, sizeof longForm, "%02d:%02d:%02d", h, m, s);
        const std::optional<TimeOfDay> a = parseTimeOfDay(shortForm);
        const std::optional<TimeOfDay> b = parseTimeOfDay(longForm);
        ASSERT_TRUE(a && b) << shortForm;
        ASSERT_TRUE(a->hours == h && a->minutes == m && a->seconds == s && a->hundredths == hh)
            << shortForm;
        ASSERT_TRUE(b->hours == h && b->minutes == m && b->seconds == s && b->hundredths == 0)
            << longForm;
      }
}

// '#' in a shape stands for a digit, every other character for itself.
bool fitsAShape(const std::string& text, std::span<const char* const> shapes) {
  for (const std::string_view shape : shapes) {
    if (text.size() != shape.size()) continue;
    bool fits = true;
    for (std::size_t i = 0; i < text.size(); ++i)
      fits = fits && (shape[i] == '#' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                      : text[i] == shape[i]);
    if (!fits) continue;
    const std::size_t colon = text.find(':');
    return std::stoi(text.substr(0, colon)) <= 23 && std::stoi(text.substr(colon + 1, 2)) <= 59 &&
           std::stoi(text.substr(colon + 4, 2)) <= 60;  // 60: a leap second
  }
  return false;
}

TEST(ParseTimeOfDay, AgreesWithTheShapesOnRandomNearTimes) {
  // Near-times against the rule put another way: the text has one of the four shapes, and
  // its hours, minutes and seconds are in range.
  const std::string alphabet = "0123456789:. x";
  const char* const shapes[] = {"#:##:##", "##:##:##", "#:##:##.##", "##:##:##.##"};
  std::mt19937 generator(11);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(generator() % n); };
  std::size_t times = 0;
  for (int i = 0; i < 200000; ++i) {
    // A shape of a time with random digits, then often one character changed, dropped
    // or added.
    std::string text = shapes[pick(4)];
    for (char& c : text)
      if (c == '#') c = static_cast<char>('0' + pick(10));
    const std::size_t at = pick(text.size() + 1);
    switch (pick(4)) {
      case 0: break;
      case 1:
        if (at < text.size()) text[at] = alphabet[pick(alphabet.size())];
        break;
      case 2:
        if (at < text.size()) text.erase(at, 1);
        break;
      case 3: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
    }
    const bool matches = fitsAShape(text, shapes);
    times += matches;
    ASSERT_EQ(parseTimeOfDay(text).has_value(), matches) << "'" << text << "'";
  }
  EXPECT_GT(times, 10000u);  // the sample must hold many times, not only non-times
}

// The table is the one list of the options: each flag in it is read, each option in it
// is told by --help, in the table's order, and --help tells no other.
TEST(OptionTableTest, DrivesTheParserAndTheHelpText) {
  for (const OptionSpec& option : optionTable) {
    if (option.flag == nullptr) continue;
    for (const std::string_view spelling : {option.name, option.shortName}) {
      if (spelling.empty()) continue;
      const std::string name(spelling);
      SCOPED_TRACE(name);
      const auto parsed = parseCommandLine(std::vector<const char*>{"5", name.c_str()});
      ASSERT_TRUE(std::holds_alternative<CommandLine>(parsed));
      const CommandLine& line = std::get<CommandLine>(parsed);
      EXPECT_TRUE(line.options.*(option.flag));
      EXPECT_EQ(line.countText, "5");
    }
  }
  std::vector<std::string> told;
  const std::string help = optionsHelpText();
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the help text must end in a line feed";
    const std::string line = help.substr(at, end - at);
    EXPECT_LE(line.size(), 79u) << line;
    if (line.starts_with("  -")) {
      // "  -s, --summary", "  --seed=TIME, --seed TIME": the first long name.
      const std::size_t name = line.find("--");
      told.push_back(line.substr(name, line.find_first_of(" =", name) - name));
    }
    at = end + 1;
  }
  const std::vector<std::string> listed = [] {
    std::vector<std::string> names;
    names.reserve(optionTable.size());
    for (const OptionSpec& option : optionTable) names.emplace_back(option.name);
    return names;
  }();
  EXPECT_EQ(told, listed);
}

}  // namespace
}  // namespace kestrivo

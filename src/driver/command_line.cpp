#include "driver/command_line.h"

#include <string>
#include <string_view>
#include <variant>

#include "driver/options.h"

namespace kestrivo {
namespace {

// --help: what the tool does, its options, and where to report bugs, in the words of the
// usage text's contact lines.
std::string helpText() {
  return "Usage: kestrivo [OPTION]... n\n"
         "Roll n gems from the gem tables of the Forgotten Realms Adventures book by TSR\n"
         "for the AD&D Role-Playing game, and report their values in gold pieces.\n"
         "\n" +
         optionsHelpText() +
         "\n"
         "Options may stand anywhere before a lone --.\n"
         "Report bugs through the issue tracker of this tool's project, where every\n"
         "comment, report and suggestion is welcome.\n";
}

// --version: the version, and the copyright and licence as the package declares them.
constexpr std::string_view versionText =
    "kestrivo " KESTRIVO_VERSION
    "\n"
    "Copyright (C) 2026 KESTRIVO developers\n"
    "License: none. The project declares no licence for any of its files;\n"
    "no permission beyond what copyright law itself allows is granted.\n";

ReportChoice reportChoiceOf(const Options& options) {
  const ReportFormat format = options.json  ? ReportFormat::Json
                              : options.csv ? ReportFormat::Csv
                                            : ReportFormat::Text;
  return {format, options.summary};
}

int writePlain(std::string_view text, Platform& platform) {
  return catchWriteError(
      [&] {
        platform.output.append(text);
        platform.output.flush();
        return 0;
      },
      [&](const WriteError& failure) { return reportWriteError(failure, platform.errors); });
}

int refuse(const OptionError& error, Platform& platform) {
  // When standard error is gone, the exit status still tells.
  return catchWriteError(
      [&] {
        platform.errors.write("kestrivo: " + error.message + "\nTry 'kestrivo --help'.\n");
        return 2;
      },
      [](const WriteError&) { return 2; });
}

}  // namespace

int runCommandLine(std::span<const char* const> arguments, Platform& platform) {
  const auto parsed = parseCommandLine(arguments);
  if (const auto* error = std::get_if<OptionError>(&parsed)) return refuse(*error, platform);
  const CommandLine& line = std::get<CommandLine>(parsed);
  const Options& options = line.options;
  if (options.help) return writePlain(helpText(), platform);
  if (options.version) return writePlain(versionText, platform);
  // The run's seed is settled here, once: the time --seed gives, or the clock's, read now.
  const TimeOfDay seed = options.seed ? *options.seed : platform.clock.timeOfDay();
  return runTool(line.countText, seed, platform, reportChoiceOf(options));
}

}  // namespace kestrivo

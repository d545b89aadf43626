#include "driver/command_line.h"

#include <string>
#include <string_view>
#include <variant>

#include "driver/options.h"
#include "driver/run_texts.h"

namespace kestrivo {
namespace {

std::string helpText() {
  std::string text;
  for (std::string_view line : usageText) (text += line) += '\n';
  return text + optionsHelpText();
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
  if (options.version) return writePlain("kestrivo " KESTRIVO_VERSION "\n", platform);
  // The run's seed is settled here, once: the time --seed gives, or the clock's, read now.
  const TimeOfDay seed = options.seed ? *options.seed : platform.clock.timeOfDay();
  return runTool(line.countText, seed, platform,
                 options.json ? ReportFormat::Json : ReportFormat::Text);
}

}  // namespace kestrivo

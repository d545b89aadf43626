#include <span>

#include "driver/command_line.h"
#include "platform/ansi_screen.h"
#include "platform/output_buffer.h"
#include "platform/system.h"

int main(int argc, char* argv[]) {
  using namespace kestrivo;
  const System system = openSystem();
  OutputBuffer output(system.standardOutput);
  AnsiScreen screen(output);
  Platform platform{system.clock, system.terminal, output, screen, system.standardError};
  platform.startBlockWriter = system.startBlockWriter;
  // argv[0] is the program's name; an exec with an empty argv has not even that.
  const std::span<const char* const> arguments =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  return runCommandLine(arguments, platform);
}

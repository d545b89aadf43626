#include <span>

#include "driver/command_line.h"
#include "platform/ansi_screen.h"
#include "platform/output_buffer.h"
#include "platform/wasi_platform.h"

// The entry point of the WebAssembly build: the same run on the WASI machine.
int main(int argc, char* argv[]) {
  using namespace kestrivo;
  WasiClock clock;
  WasiTerminal terminal;
  WasiFileSink standardOutput(1);
  WasiFileSink standardError(2);
  OutputBuffer output(standardOutput);
  AnsiScreen screen(output);
  Platform platform{clock, terminal, output, screen, standardError};
  const std::span<const char* const> arguments =
      argc > 1 ? std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1))
               : std::span<const char* const>();
  return runCommandLine(arguments, platform);
}

#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>

#include "driver/command_line.h"
#include "platform/ansi_screen.h"
#include "platform/output_buffer.h"
#include "platform/system.h"

namespace {

#if defined(__cpp_exceptions)
// Under a tight limit on its memory the run can fail to allocate, and throwing the
// failure needs a little memory of its own. A small reserve, given back at the first
// failure, is that memory.
void* memoryReserve = nullptr;

constexpr const char* outOfMemory = "kestrivo: out of memory\n";

void giveBackTheReserveAndFail() {
  if (memoryReserve == nullptr) {
    // Not even the reserve could be had: the run has not begun, so nothing is left to
    // put back. The C library's standard error is unbuffered and allocates nothing.
    std::fputs(outOfMemory, stderr);
    std::_Exit(1);
  }
  std::free(memoryReserve);
  memoryReserve = nullptr;
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}
#endif

int runTheTool(int argc, char* argv[]) {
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

}  // namespace

int main(int argc, char* argv[]) {
#if defined(__cpp_exceptions)
  memoryReserve = std::malloc(16 * 1024);
  std::set_new_handler(giveBackTheReserveAndFail);
  try {
    return runTheTool(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory has run out (a tight limit on the process): a word and a failure, not an
    // abort, once the run has put the terminal back on its way out.
    std::fputs(outOfMemory, stderr);
    return 1;
  }
#else
  return runTheTool(argc, argv);
#endif
}

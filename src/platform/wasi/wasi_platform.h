#pragma once
// The machine as WebAssembly with WASI sees it: a clock, and standard output and error as
// file descriptors. WASI has no terminals and no signals, so this build always writes its
// report as lines, as the POSIX build does to a redirected output, and never waits for a
// key.

#include "platform/platform.h"

namespace kestrivo {

// The C library's clock. wasi-libc knows no time zones: its local time is UTC, so a page
// that wants the user's time of day passes it on the command line instead.
class WasiClock final : public Clock {
 public:
  TimeOfDay timeOfDay() override;
};

// Writes straight to a file descriptor, carrying on after short writes.
class WasiFileSink final : public ByteSink {
 public:
  constexpr explicit WasiFileSink(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}
  void write(std::string_view bytes) override;

 private:
  int fileDescriptor_;
};

// Neither standard input nor standard output is ever a terminal here.
class WasiTerminal final : public Terminal {
 public:
  bool standardInputIsTerminal() override { return false; }
  bool standardOutputIsTerminal() override { return false; }
  bool takesControlSequences() override { return false; }
  ScreenSize screenSize() override { return {}; }
  void clearControllingTerminal() override {}
  void guardScreen() override {}
  // No signal stops and resumes a WASI process.
  ScreenNews takeScreenNews() override { return {}; }
  void waitForKey(std::string_view) override {}
};

}  // namespace kestrivo

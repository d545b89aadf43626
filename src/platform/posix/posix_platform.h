#pragma once
// The real machine: the C library's clock, the terminal through termios and ioctl, and
// standard output and standard error as file descriptors.

#include <optional>

#include "platform/platform.h"

namespace kestrivo {

// Called once at start: a closed pipe and a file-size limit must come back from write()
// as errors, not as signals that kill the process.
void prepareProcess();

class PosixClock final : public Clock {
 public:
  TimeOfDay timeOfDay() override;
};

// Writes straight to a file descriptor, retrying interrupted and short writes.
class FileSink final : public ByteSink {
 public:
  constexpr explicit FileSink(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}
  void write(std::string_view bytes) override;

 private:
  int fileDescriptor_;
};

class PosixTerminal final : public Terminal {
 public:
  bool standardInputIsTerminal() override;
  bool standardOutputIsTerminal() override;
  bool takesControlSequences() override;
  // Asked of the terminal once; later calls give the same size, until a change of the
  // window's size is taken as news.
  ScreenSize screenSize() override;
  void clearControllingTerminal() override;
  void guardScreen() override;
  ScreenNews takeScreenNews() override;
  void waitForKey(std::string_view prompt) override;

 private:
  static ScreenSize askScreenSize();
  std::optional<ScreenSize> size_;
};

}  // namespace kestrivo

#pragma once
// The real machine: the C library's clock, the terminal through termios and ioctl, and
// standard output and standard error as file descriptors.

#include "platform/platform.h"

namespace kestrivo {

// Called once at start: a closed pipe must come back from write() as an error, not as a
// signal that kills the process.
void prepareProcess();

class PosixClock final : public Clock {
 public:
  TimeOfDay timeOfDay() override;
};

// Writes straight to a file descriptor, retrying interrupted and short writes.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(int fileDescriptor) : fileDescriptor_(fileDescriptor) {}
  void write(std::string_view bytes) override;

 private:
  int fileDescriptor_;
};

class PosixTerminal final : public Terminal {
 public:
  bool standardInputIsTerminal() override;
  bool standardOutputIsTerminal() override;
  bool takesControlSequences() override;
  ScreenSize screenSize() override;
  void clearControllingTerminal() override;
  void waitForKey() override;
};

}  // namespace kestrivo

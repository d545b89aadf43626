#include "platform/posix_platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

namespace kestrivo {

WriteError::WriteError(int errorNumber)
    : std::runtime_error(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

bool WriteError::readerGone() const noexcept { return errorNumber_ == EPIPE; }

void prepareProcess() { std::signal(SIGPIPE, SIG_IGN); }  // TODO: stub

TimeOfDay PosixClock::timeOfDay() { return {}; }  // TODO: stub

void FileSink::write(std::string_view bytes) {  // TODO: stub
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw WriteError(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PosixTerminal::standardInputIsTerminal() { return ::isatty(0) == 1; }
bool PosixTerminal::standardOutputIsTerminal() { return ::isatty(1) == 1; }
bool PosixTerminal::takesControlSequences() { return false; }  // TODO: stub
ScreenSize PosixTerminal::screenSize() { return {}; }
void PosixTerminal::clearControllingTerminal() {}
void PosixTerminal::waitForKey() {}

}  // namespace kestrivo

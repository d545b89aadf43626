#include "platform/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#if !defined(__cpp_exceptions)
#include <unistd.h>
#endif

namespace kestrivo {

WriteError::WriteError(int errorNumber)
    : std::runtime_error(std::strerror(errorNumber)), errorNumber_(errorNumber) {}

bool WriteError::readerGone() const noexcept { return errorNumber_ == EPIPE; }

std::string writeFailureReport(const WriteError& failure) {
  return std::string("kestrivo: write error: ") + failure.what() + "\n";
}

void raiseWriteError(int errorNumber) {
#if defined(__cpp_exceptions)
  throw WriteError(errorNumber);
#else
  // Only the WebAssembly build goes without exceptions: a POSIX-like C library.
  const WriteError failure(errorNumber);
  if (failure.readerGone()) std::_Exit(0);
  const std::string report = writeFailureReport(failure);
  // One attempt: if standard error has failed too, the status is all that is left.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, report.data(), report.size());
  std::_Exit(1);
#endif
}

ScreenSize usableScreenSize(int reportedRows, int reportedColumns) {
  if (reportedRows <= 0 || reportedColumns <= 0) return {};
  return {reportedRows < 2 ? 2 : reportedRows, reportedColumns};
}

}  // namespace kestrivo

#include "platform/posix_platform.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/signal_guard.h"

namespace kestrivo {
namespace {

// Home, normal colours, erase the whole screen.
constexpr std::string_view clearWholeScreen = "\x1b[H\x1b[m\x1b[2J";

// How long the key prompt shows before typed-ahead keys are thrown away.
constexpr long keyPromptPauseNanoseconds = 500'000'000;

void pause(long nanoseconds) {
  timespec remaining{0, nanoseconds};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void readOneKey() {
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void prepareProcess() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

TimeOfDay PosixClock::timeOfDay() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return {};
  // Hundredths are cut, not rounded: .999 is still the same second.
  return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_nsec / 10'000'000)};
}

void FileSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) raiseWriteError(errno);
    // No progress and no reason: give up rather than spin.
    if (n == 0) raiseWriteError(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

ScreenSize usableScreenSize(int reportedRows, int reportedColumns) {
  if (reportedRows <= 0 || reportedColumns <= 0) return {};
  return {reportedRows < 2 ? 2 : reportedRows, reportedColumns};
}

bool PosixTerminal::standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool PosixTerminal::standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixTerminal::takesControlSequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

ScreenSize PosixTerminal::screenSize() {
  if (!size_) {
    winsize reported{};
    size_ = ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) == 0
                ? usableScreenSize(reported.ws_row, reported.ws_col)
                : ScreenSize{};
  }
  return *size_;
}

void PosixTerminal::clearControllingTerminal() {
  if (!takesControlSequences()) return;
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;                  // no controlling terminal: nothing to clear
  writeQuietly(tty, clearWholeScreen);  // a courtesy, not the run's output
  ::close(tty);
}

void PosixTerminal::guardScreen(ScreenSize size) { guardScrollingRegion(size.rows); }

ScreenNews PosixTerminal::takeScreenNews() { return {takeScreenDisturbance()}; }

void PosixTerminal::waitForKey() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios waiting = saved;
  // One key, not echoed; Ctrl-C and Ctrl-Z keep working.
  waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  waiting.c_lflag |= ISIG;
  waiting.c_cc[VMIN] = 1;
  waiting.c_cc[VTIME] = 0;
  guardInputModes(saved, waiting);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &waiting);
  // Echo is already off, so keys typed during the pause do not show.
  pause(keyPromptPauseNanoseconds);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  readOneKey();
  // A key such as an arrow sends several bytes; the rest must not reach the shell.
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  releaseInputModes();
}

}  // namespace kestrivo

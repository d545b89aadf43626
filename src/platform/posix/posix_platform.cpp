#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/control_sequences.h"
#include "platform/local_time_of_day.h"
#include "platform/posix/signal_guard.h"

namespace kestrivo {
namespace {

// How long the key prompt shows before typed-ahead keys are thrown away.
constexpr long keyPromptPauseNanoseconds = 500'000'000;

// After the key, input is thrown away until none has come for this long: a paste of any
// size arrives in bursts much closer together, and all of it must be swallowed.
constexpr int quietInputMilliseconds = 50;

void pause(long nanoseconds) {
  timespec remaining{0, nanoseconds};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// True when standard input has bytes to read (or has ended) within `milliseconds`; -1
// waits for ever. Works the same whether the descriptor blocks or not.
bool inputArrives(int milliseconds) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&input, 1, milliseconds);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
    // A signal such as a window change: go on waiting (a little longer than asked).
  }
}

// Waits for at least one byte and reads what is there. False when input has ended or
// failed, so that nothing is left to wait for.
bool readAvailable() {
  char bytes[4096];
  for (;;) {
    if (!inputArrives(-1)) return false;
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return false;
  }
}

void discardUntilQuiet() {
  while (inputArrives(quietInputMilliseconds)) {
    if (!readAvailable()) return;
  }
}

}  // namespace

void prepareProcess() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Write errors, not deaths: a closed pipe (EPIPE) ends the run quietly, a file-size
  // limit (EFBIG) is reported like a full disk.
  ::sigaction(SIGPIPE, &ignore, nullptr);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

TimeOfDay PosixClock::timeOfDay() { return localTimeOfDay(); }

void FileSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor_, bytes.data(), bytes.size());
    const int error = errno;
    if (n < 0 && (error == EINTR || waitUntilWritable(fileDescriptor_, error))) continue;
    if (n < 0) raiseWriteError(error);
    // No progress and no reason: give up rather than spin.
    if (n == 0) raiseWriteError(EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PosixTerminal::standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool PosixTerminal::standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool PosixTerminal::takesControlSequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

ScreenSize PosixTerminal::screenSize() {
  if (!size_) size_ = askScreenSize();
  return *size_;
}

ScreenSize PosixTerminal::askScreenSize() {
  winsize reported{};
  return ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &reported) == 0
             ? usableScreenSize(reported.ws_row, reported.ws_col)
             : ScreenSize{};
}

void PosixTerminal::clearControllingTerminal() {
  if (!takesControlSequences()) return;
  const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return;  // no controlling terminal: nothing to clear
  // A job in the background must not wipe what the foreground shows, nor be stopped
  // for writing to the terminal.
  if (inTerminalForeground(tty)) writeQuietly(tty, controls::blankScreen);  // a courtesy only
  ::close(tty);
}

void PosixTerminal::guardScreen() { guardScrollingRegion(); }

ScreenNews PosixTerminal::takeScreenNews() {
  const ScreenEvents events = takeScreenEvents();
  ScreenNews news;
  news.resumed = events.resumed;
  // Asked after the events were taken, so a later change is news next time.
  if (events.resumed || events.resized) {
    size_ = askScreenSize();
    news.size = *size_;
  }
  return news;
}

void PosixTerminal::waitForKey() {
  stopWhileInTerminalBackground();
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
  // The descriptor may have been left non-blocking; poll waits either way, and its
  // flags stay as they were found.
  if (readAvailable()) {
    // The rest of a key of several bytes (an arrow), or of a paste, must not reach the
    // shell.
    discardUntilQuiet();
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  releaseInputModes();
}

}  // namespace kestrivo

#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/control_sequences.h"
#include "platform/local_time_of_day.h"
#include "platform/posix/key_bytes.h"
#include "platform/posix/signal_guard.h"

namespace kestrivo {
namespace {

// How long the key prompt shows before typed-ahead keys are thrown away.
constexpr long keyPromptPauseNanoseconds = 500'000'000;

// After the key, input is thrown away until none has come for this long: a paste of any
// size arrives in bursts much closer together, and all of it must be swallowed.
constexpr int quietInputMilliseconds = 50;
// Inside the escape sequence of a key (a lone Esc so far, say), the rest may come this
// much later over a slow link, and is thrown away with it; a lone Esc ends the prompt
// after this long.
constexpr int sequenceRestMilliseconds = 500;

void pause(long nanoseconds) {
  timespec remaining{0, nanoseconds};
  while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

// True when standard input has bytes to read (or has ended) within `milliseconds`; -1
// waits for ever. Works the same whether the descriptor blocks or not. `onSignal` runs
// after each signal that ends the wait early.
template <class OnSignal>
bool inputArrives(int milliseconds, OnSignal onSignal) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = ::poll(&input, 1, milliseconds);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return false;
    // A signal such as a window change: go on waiting (a little longer than asked).
    onSignal();
  }
}

bool inputArrives(int milliseconds) {
  return inputArrives(milliseconds, [] {});
}

// Reads what is there, once input has arrived: the bytes, or nothing when input has ended
// or failed, so that nothing is left to wait for.
std::string_view readArrived(char (&bytes)[4096]) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) return {bytes, static_cast<std::size_t>(n)};
    if (n == 0) return {};
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return {};
    if (!inputArrives(-1)) return {};
  }
}

// Throws input away until none has come for a while: the rest of a key of several bytes
// (an arrow), of a sequence split by a slow link, or of a paste, must not reach the shell.
void discardRestOfKey(KeyBytes state) {
  char bytes[4096];
  for (;;) {
    const int wait =
        state == KeyBytes::BetweenKeys ? quietInputMilliseconds : sequenceRestMilliseconds;
    if (!inputArrives(wait)) return;
    const std::string_view arrived = readArrived(bytes);
    if (arrived.empty()) return;
    state = afterBytes(state, arrived);
  }
}

// The same terminal: the same device, whatever its name (/dev/tty or a pty's own path):
// a key read from another terminal would be taken from that terminal's shell.
bool sameTerminal(int first, int second) {
  struct stat a {};
  struct stat b {};
  if (::fstat(first, &a) != 0 || ::fstat(second, &b) != 0) return false;
  if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) return true;
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev) return true;
  // /dev/tty names the controlling terminal without being its device: both are the
  // controlling terminal when both give this process's session.
  const pid_t session = ::getsid(0);
  return session != -1 && ::tcgetsid(first) == session && ::tcgetsid(second) == session;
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

bool PosixTerminal::standardInputIsTerminal() {
  return ::isatty(STDIN_FILENO) == 1 &&
         (::isatty(STDOUT_FILENO) != 1 || sameTerminal(STDIN_FILENO, STDOUT_FILENO));
}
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

void PosixTerminal::waitForKey(std::string_view prompt) {
  stopWhileInTerminalBackground();
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios waiting = saved;
  // One key, not echoed; Ctrl-S and Ctrl-Q are keys too, not output flow control. Ctrl-C,
  // Ctrl-Z and Ctrl-\ keep working.
  waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  waiting.c_lflag |= ISIG;
  waiting.c_iflag &= ~static_cast<tcflag_t>(IXON);
  waiting.c_cc[VMIN] = 1;
  waiting.c_cc[VTIME] = 0;
  guardInputModes(saved, waiting);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &waiting);
  // Echo is already off, so keys typed during the pause do not show.
  pause(keyPromptPauseNanoseconds);
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  // After a stop the shell has had the screen: the prompt is shown again where the
  // cursor stands.
  const auto showAgainAfterStop = [prompt] {
    if (takePromptResumed()) writeQuietly(STDOUT_FILENO, prompt);
  };
  showAgainAfterStop();
  char bytes[4096];
  // The descriptor may have been left non-blocking; poll waits either way, and its
  // flags stay as they were found.
  if (inputArrives(-1, showAgainAfterStop)) {
    const std::string_view key = readArrived(bytes);
    if (!key.empty()) discardRestOfKey(afterBytes(KeyBytes::BetweenKeys, key));
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  releaseInputModes();
  resumeStoppedOutput();
}

}  // namespace kestrivo

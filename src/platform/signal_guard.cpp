#include "platform/signal_guard.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace kestrivo {
namespace {

// Everything the handler touches is prepared in advance: it only reads these.
// CAN first ends any control sequence a write cut in half; the cursor is saved around
// the region reset, which would move it home, so the shell goes on below the output.
constexpr char scrollWholeScreen[] =
    "\x18\x1b"
    "7\x1b[r\x1b"
    "8";
char scrollPrintArea[32] = {};  // set up by guardScrollingRegion
volatile std::sig_atomic_t scrollPrintAreaSize = 0;
volatile std::sig_atomic_t regionGuarded = 0;
volatile std::sig_atomic_t screenDisturbed = 0;

termios savedModes{};
termios waitingModes{};
volatile std::sig_atomic_t inputModesGuarded = 0;

constexpr std::array<int, 5> guardedSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
bool handlersInstalled = false;

void putTerminalBack() {
  if (inputModesGuarded) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  if (regionGuarded) writeQuietly(STDOUT_FILENO, {scrollWholeScreen, sizeof scrollWholeScreen - 1});
}

void setTerminalUpAgain() {
  if (inputModesGuarded) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &waitingModes);
  } else if (regionGuarded) {
    writeQuietly(STDOUT_FILENO, {scrollPrintArea, static_cast<std::size_t>(scrollPrintAreaSize)});
    screenDisturbed = 1;
  }
}

void installHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first has put things right.
  sigemptyset(&action.sa_mask);
  for (const int other : guardedSignals) sigaddset(&action.sa_mask, other);
  action.sa_flags = SA_RESTART;
  ::sigaction(signalNumber, &action, nullptr);
}

// Takes the default action of the signal now, from inside the handler.
void takeDefaultAction(int signalNumber) {
  installHandler(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signalNumber);
}

void onSignal(int signalNumber) {
  const int savedErrno = errno;
  putTerminalBack();
  takeDefaultAction(signalNumber);
  // Only a stop comes back here, on resume.
  installHandler(signalNumber, onSignal);
  setTerminalUpAgain();
  errno = savedErrno;
}

void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  for (const int signalNumber : guardedSignals) {
    struct sigaction previous {};
    ::sigaction(signalNumber, nullptr, &previous);
    // A signal the shell told us to ignore (a background job's SIGINT) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    installHandler(signalNumber, onSignal);
  }
}

}  // namespace

void writeQuietly(int fileDescriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void guardScrollingRegion(int rows) {
  // On resume the rest of an interrupted write moves the cursor relative to where it
  // stands, which the shell has changed: start it on the print area's last row, where
  // line feeds scroll the print area and nothing reaches the bottom row.
  const int n = std::snprintf(scrollPrintArea, sizeof scrollPrintArea, "\x1b[1;%dr\x1b[%d;1H",
                              rows - 1, rows - 1);
  scrollPrintAreaSize = n > 0 ? n : 0;
  regionGuarded = 1;
  installHandlers();
}

bool takeScreenDisturbance() {
  if (screenDisturbed == 0) return false;
  screenDisturbed = 0;
  return true;
}

void guardInputModes(const termios& saved, const termios& waiting) {
  savedModes = saved;
  waitingModes = waiting;
  inputModesGuarded = 1;
  installHandlers();
}

void releaseInputModes() { inputModesGuarded = 0; }

}  // namespace kestrivo

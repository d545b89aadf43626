#include "platform/posix/signal_guard.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/control_sequences.h"

namespace kestrivo {
namespace {

// Everything the handler touches is prepared in advance or made on its stack.
volatile std::sig_atomic_t regionGuarded = 0;
volatile std::sig_atomic_t resumedFlag = 0;
volatile std::sig_atomic_t resizedFlag = 0;

termios savedModes{};
termios waitingModes{};
volatile std::sig_atomic_t inputModesGuarded = 0;

// The signals whose default action ends the process and that a program may catch,
// the program faults left out; the real-time signals are added at run time.
constexpr int endingSignals[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

sigset_t handledSignals;  // all of the above, the real-time ones and SIGTSTP
sigset_t awaitedEndings;  // those of them that are caught, can arrive and end the process
bool handlersInstalled = false;

void restartOutput() {
  // Output the user paused with Ctrl-S would block the repairs below until Ctrl-Q.
  // Linux lets TCOON undo only a TCOOFF, not a Ctrl-S: suspending first makes the
  // restart take both back.
  if (!inTerminalForeground(STDOUT_FILENO)) return;
  ::tcflow(STDOUT_FILENO, TCOOFF);
  ::tcflow(STDOUT_FILENO, TCOON);
}

// True when the terminal's job control would stop the process for changing its modes, or
// for writing to it: the process is in the terminal's background, does not ignore SIGTTOU
// and, for a write, the terminal stops background output.
bool terminalWouldStop(int fileDescriptor, bool writing) {
  const pid_t foreground = ::tcgetpgrp(fileDescriptor);
  if (foreground == -1 || foreground == ::getpgrp()) return false;
  struct sigaction stop {};
  if (::sigaction(SIGTTOU, nullptr, &stop) == 0 && stop.sa_handler == SIG_IGN) return false;
  sigset_t blocked;
  if (::sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && sigismember(&blocked, SIGTTOU) == 1)
    return false;
  termios modes{};
  return !writing || ::tcgetattr(fileDescriptor, &modes) != 0 || (modes.c_lflag & TOSTOP) != 0;
}

void putTerminalBack() {
  if (!inputModesGuarded && !regionGuarded) return;
  restartOutput();
  // Where the change would stop the process, it could not have been made since the last
  // stop, which put everything back (a stopped job that is killed resumes in the
  // background): trying would stop the process again before it can end.
  if (inputModesGuarded && !terminalWouldStop(STDIN_FILENO, false)) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  }
  if (regionGuarded && !terminalWouldStop(STDOUT_FILENO, true)) {
    writeQuietly(STDOUT_FILENO, controls::wholeScreenScrollsAfterCut);
  }
}

// True when a signal that ends the process waits to be taken: the process was continued
// only to end, as kill continues a stopped job after SIGTERM.
bool endingSignalPending() {
  sigset_t pending;
  if (::sigpending(&pending) != 0) return false;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&pending, signalNumber) == 1 &&
        sigismember(&awaitedEndings, signalNumber) == 1) {
      return true;
    }
  }
  return false;
}

// The rest of an interrupted write moves the cursor relative to where it stands, which
// the shell has changed: start it on the print area's last row, where line feeds scroll
// the print area and nothing reaches the bottom row. The window may have changed size
// while the process was stopped, so its size is asked afresh.
void setPrintAreaUpAgain() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row < 2) return;
  const int lastPrintRow = size.ws_row - 1;
  controls::SequenceBuffer sequence;
  // A region of one row is no region to a terminal.
  if (lastPrintRow > 1) sequence << controls::scrollRows(lastPrintRow).bytes();
  sequence << controls::cursorTo(lastPrintRow, 1).bytes();
  writeQuietly(STDOUT_FILENO, sequence.bytes());
}

bool settingUpWouldStop() {
  return inputModesGuarded ? terminalWouldStop(STDIN_FILENO, false)
                           : regionGuarded && terminalWouldStop(STDOUT_FILENO, true);
}

void setTerminalUpAgain() {
  resumedFlag = 1;
  // Its handler puts the terminal back next; set up, the terminal of a job resumed in
  // the background would stop it again, or move the foreground's cursor.
  if (endingSignalPending()) return;
  if (settingUpWouldStop()) {
    // Resumed in the background (bg): the terminal would stop the process in the middle
    // of the setting up, with every signal held back, so that not even a kill could end
    // it. It stops here instead, where a kill ends it and fg lets it go on.
    ::raise(SIGTTOU);
    if (endingSignalPending() || settingUpWouldStop()) return;
  }
  if (inputModesGuarded) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &waitingModes);
  } else if (regionGuarded) {
    setPrintAreaUpAgain();
  }
}

void installHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first has put things right.
  action.sa_mask = handledSignals;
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

void onWindowChange(int) { resizedFlag = 1; }

// True when the handler is installed.
bool installUnlessIgnored(int signalNumber) {
  struct sigaction previous {};
  if (::sigaction(signalNumber, nullptr, &previous) != 0) return false;
  // A signal the shell told us to ignore (a background job's SIGINT) stays ignored.
  if (previous.sa_handler == SIG_IGN) return false;
  installHandler(signalNumber, onSignal);
  return true;
}

void installHandlers() {
  if (handlersInstalled) return;
  handlersInstalled = true;
  sigemptyset(&handledSignals);
  for (const int signalNumber : endingSignals) sigaddset(&handledSignals, signalNumber);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaddset(&handledSignals, signalNumber);
  }
#endif
  sigaddset(&handledSignals, SIGTSTP);
  // A signal blocked from the start never arrives: it is no ending to wait for.
  sigset_t blocked;
  ::sigprocmask(SIG_BLOCK, nullptr, &blocked);
  sigemptyset(&awaitedEndings);
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&handledSignals, signalNumber) != 1 || !installUnlessIgnored(signalNumber))
      continue;
    if (signalNumber != SIGTSTP && sigismember(&blocked, signalNumber) != 1)
      sigaddset(&awaitedEndings, signalNumber);
  }
  struct sigaction resize {};
  resize.sa_handler = onWindowChange;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &resize, nullptr);
}

bool takeFlag(volatile std::sig_atomic_t& flag) {
  if (flag == 0) return false;
  flag = 0;
  return true;
}

}  // namespace

bool waitUntilWritable(int fileDescriptor, int error) {
  if (error != EAGAIN && error != EWOULDBLOCK) return false;
  pollfd output{fileDescriptor, POLLOUT, 0};
  while (::poll(&output, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

void writeQuietly(int fileDescriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || waitUntilWritable(fileDescriptor, errno))) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool inTerminalForeground(int fileDescriptor) {
  const pid_t foreground = ::tcgetpgrp(fileDescriptor);
  return foreground != -1 && foreground == ::getpgrp();
}

void guardScrollingRegion() {
  regionGuarded = 1;
  installHandlers();
}

ScreenEvents takeScreenEvents() {
  ScreenEvents events;
  events.resumed = takeFlag(resumedFlag);
  events.resized = takeFlag(resizedFlag);
  return events;
}

void stopWhileInTerminalBackground() {
  if (inTerminalForeground(STDIN_FILENO) || ::tcgetpgrp(STDIN_FILENO) == -1) return;
  struct sigaction input {};
  if (::sigaction(SIGTTIN, nullptr, &input) != 0 || input.sa_handler == SIG_IGN) return;
  if (regionGuarded && !terminalWouldStop(STDOUT_FILENO, true)) {
    writeQuietly(STDOUT_FILENO, controls::wholeScreenScrollsAfterCut);
  }
  // The stop of a job that reads its terminal from the background, until `fg`; the
  // shell has had the whole screen meanwhile, and keeps it.
  ::raise(SIGTTIN);
  resumedFlag = 1;
}

void guardInputModes(const termios& saved, const termios& waiting) {
  savedModes = saved;
  waitingModes = waiting;
  inputModesGuarded = 1;
  installHandlers();
}

void releaseInputModes() { inputModesGuarded = 0; }

}  // namespace kestrivo

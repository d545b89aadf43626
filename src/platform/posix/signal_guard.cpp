#include "platform/posix/signal_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "platform/control_sequences.h"

namespace kestrivo {
namespace {

// Everything the handler touches is prepared in advance or made on its stack.
volatile std::sig_atomic_t regionGuarded = 0;
volatile std::sig_atomic_t resumedFlag = 0;
volatile std::sig_atomic_t resizedFlag = 0;
volatile std::sig_atomic_t continuedFlag = 0;      // set by every SIGCONT
volatile std::sig_atomic_t stoppingItself = 0;     // a stop of the process's own is under way
volatile std::sig_atomic_t promptResumedFlag = 0;  // the key prompt goes on after a stop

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

// The program faults. Their default action ends the process with a core dump, which the
// handler takes again once the terminal is put back. A sanitizer's runtime catches them
// itself to report them: a build with one leaves them to it.
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool faultsLeftToSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool faultsLeftToSanitizer = true;
#else
constexpr bool faultsLeftToSanitizer = false;
#endif
#else
constexpr bool faultsLeftToSanitizer = false;
#endif

// The faults' handler runs on a stack of its own, so that a fault of a stack that has run
// out still reaches it. Its repairs need a few hundred bytes.
alignas(16) char faultStack[64 * 1024];

sigset_t handledSignals;  // all of the above, the real-time ones and SIGTSTP
sigset_t awaitedEndings;  // those of them that are caught, can arrive and end the process
bool handlersInstalled = false;

bool isFault(int signalNumber) {
  for (const int fault : faultSignals) {
    if (fault == signalNumber) return true;
  }
  return false;
}

// How long a handler waits, at most, for the terminal to take its bytes: a busy terminal
// takes them well within it, and one that has stopped reading does not hold up the end.
constexpr long handlerWriteNanoseconds = 250'000'000;

long nanosecondsSince(const timespec& start) {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1'000'000'000L + (now.tv_nsec - start.tv_nsec);
}

// Writes what the terminal takes within a moment and drops the rest: a handler must not
// wait on a terminal that has stopped reading, or a kill would not end the process. The
// descriptor is made non-blocking for the write; its flags, which the shell shares, are
// then put back. Where they cannot be changed, nothing is written.
void writeOrDrop(int fileDescriptor, std::string_view bytes) {
  const int flags = ::fcntl(fileDescriptor, F_GETFL);
  if (flags == -1) return;
  const bool wasNonBlocking = (flags & O_NONBLOCK) != 0;
  if (!wasNonBlocking && ::fcntl(fileDescriptor, F_SETFL, flags | O_NONBLOCK) == -1) return;
  timespec start{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fileDescriptor, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
    const long left = handlerWriteNanoseconds - nanosecondsSince(start);
    if (left <= 0) break;
    pollfd output{fileDescriptor, POLLOUT, 0};
    if (::poll(&output, 1, static_cast<int>(left / 1'000'000) + 1) < 0 && errno != EINTR) break;
  }
  if (!wasNonBlocking) ::fcntl(fileDescriptor, F_SETFL, flags);
}

// True when the terminal's job control would stop the process for touching it, by
// `stopSignal` (SIGTTOU for a change of its modes, SIGTTIN for a read): the process is in
// the terminal's background and neither ignores nor blocks that signal. A Screen run
// takes a change of the print area for a change of modes, as a full-screen program does.
bool terminalWouldStop(int fileDescriptor, int stopSignal = SIGTTOU) {
  const pid_t foreground = ::tcgetpgrp(fileDescriptor);
  if (foreground == -1 || foreground == ::getpgrp()) return false;
  struct sigaction stop {};
  if (::sigaction(stopSignal, nullptr, &stop) == 0 && stop.sa_handler == SIG_IGN) return false;
  sigset_t blocked;
  return ::sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, stopSignal) != 1;
}

void putTerminalBack() {
  if (!inputModesGuarded && !regionGuarded) return;
  resumeStoppedOutput();
  // Where the change would stop the process, it has not been made since the last stop,
  // which put everything back (a stopped job that is killed resumes in the background;
  // a Screen run in the background stops before it draws): trying would stop the process
  // again before it can end, or reset the print area of whatever the foreground shows.
  if (inputModesGuarded && !terminalWouldStop(STDIN_FILENO)) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  }
  if (regionGuarded && !terminalWouldStop(STDOUT_FILENO)) {
    writeOrDrop(STDOUT_FILENO, controls::wholeScreenScrollsAfterCut);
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
  writeOrDrop(STDOUT_FILENO, sequence.bytes());
}

// Stops the process with `stopSignal`, as the terminal stops a job that touches it from
// the background, until it is in the foreground again or continued only to end. A
// process group that no shell controls any more (an orphan) is not stopped: the system
// drops the signal, and the process goes on. True when it was stopped.
bool stopWhileInBackground(int fileDescriptor, int stopSignal) {
  bool stopped = false;
  while (terminalWouldStop(fileDescriptor, stopSignal) && !endingSignalPending()) {
    continuedFlag = 0;
    stoppingItself = 1;
    ::raise(stopSignal);
    stoppingItself = 0;
    if (continuedFlag == 0) break;
    stopped = true;
  }
  return stopped;
}

void setTerminalUpAgain() {
  resumedFlag = 1;
  if (!inputModesGuarded && !regionGuarded) return;
  // Its handler puts the terminal back next; set up, the terminal of a job resumed in
  // the background would stop it again, or move the foreground's cursor.
  if (endingSignalPending()) return;
  // Resumed in the background (bg): the terminal would stop the process in the middle of
  // the setting up, with every signal held back, so that not even a kill could end it; a
  // Screen run would draw over the shell. It stops here instead, where a kill ends it and
  // fg lets it go on.
  const int terminal = inputModesGuarded ? STDIN_FILENO : STDOUT_FILENO;
  stopWhileInBackground(terminal, SIGTTOU);
  if (endingSignalPending() || terminalWouldStop(terminal)) return;
  if (inputModesGuarded) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &waitingModes);
    promptResumedFlag = 1;
  } else if (regionGuarded) {
    setPrintAreaUpAgain();
  }
}

void installHandler(int signalNumber, void (*handler)(int), int flags = SA_RESTART) {
  struct sigaction action {};
  action.sa_handler = handler;
  // One handler at a time: a second signal waits until the first has put things right.
  action.sa_mask = handledSignals;
  action.sa_flags = flags;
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
  stoppingItself = 1;
  takeDefaultAction(signalNumber);
  // Only a stop comes back here, on resume.
  stoppingItself = 0;
  installHandler(signalNumber, onSignal);
  setTerminalUpAgain();
  errno = savedErrno;
}

// A fault of the run's own code, or one sent with kill: the terminal is put back, and the
// fault then takes its default action, core dump and all. (A fault on the writer thread,
// which blocks every signal, ends the process at once.)
void onFault(int signalNumber) {
  putTerminalBack();
  takeDefaultAction(signalNumber);
}

void onWindowChange(int) { resizedFlag = 1; }

// A continue after a stop that no handler saw coming (SIGSTOP, from outside): the shell
// has had the terminal meanwhile, so it is set up again as after Ctrl-Z. After a stop of
// the process's own, the code that stopped it does that.
void onContinue(int) {
  continuedFlag = 1;
  if (stoppingItself) return;
  const int savedErrno = errno;
  setTerminalUpAgain();
  errno = savedErrno;
}

// True when the handler is installed.
bool installUnlessIgnored(int signalNumber) {
  struct sigaction previous {};
  if (::sigaction(signalNumber, nullptr, &previous) != 0) return false;
  // A signal the shell told us to ignore (a background job's SIGINT) stays ignored.
  if (previous.sa_handler == SIG_IGN) return false;
  if (isFault(signalNumber)) {
    installHandler(signalNumber, onFault, SA_ONSTACK);
  } else {
    installHandler(signalNumber, onSignal);
  }
  return true;
}

// The faults' stack, unless the thread has one already.
void setUpFaultStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t own{};
  own.ss_sp = faultStack;
  own.ss_size = sizeof faultStack;
  ::sigaltstack(&own, nullptr);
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
  if (!faultsLeftToSanitizer) {
    setUpFaultStack();
    for (const int signalNumber : faultSignals) sigaddset(&handledSignals, signalNumber);
  }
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
  // Its handler may stop the process again (bg): the continue after that must reach it
  // there too.
  installHandler(SIGCONT, onContinue, SA_RESTART | SA_NODEFER);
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

void resumeStoppedOutput() {
  // Output paused with Ctrl-S, or suspended by tcflow, would block the last bytes until
  // Ctrl-Q. Linux lets TCOON undo only a TCOOFF, not a Ctrl-S: suspending first makes the
  // restart take both back.
  if (!inTerminalForeground(STDOUT_FILENO)) return;
  ::tcflow(STDOUT_FILENO, TCOOFF);
  ::tcflow(STDOUT_FILENO, TCOON);
}

void guardScrollingRegion() {
  installHandlers();
  // Started in the background (`kestrivo 3 &`): the clear would wipe what the foreground
  // shows. The run stops before it, until fg; the window may have changed size meanwhile,
  // which only the foreground hears of.
  if (stopWhileInBackground(STDOUT_FILENO, SIGTTOU)) resumedFlag = 1;
  regionGuarded = 1;
}

ScreenEvents takeScreenEvents() {
  ScreenEvents events;
  events.resumed = takeFlag(resumedFlag);
  events.resized = takeFlag(resizedFlag);
  return events;
}

void stopWhileInTerminalBackground() {
  if (!terminalWouldStop(STDIN_FILENO, SIGTTIN)) return;
  installHandlers();  // SIGCONT's among them, which tells that the process did stop
  if (regionGuarded && !terminalWouldStop(STDOUT_FILENO)) {
    writeOrDrop(STDOUT_FILENO, controls::wholeScreenScrollsAfterCut);
  }
  // The stop of a job that reads its terminal from the background, until `fg`; the
  // shell has had the whole screen meanwhile, and keeps it.
  if (stopWhileInBackground(STDIN_FILENO, SIGTTIN)) promptResumedFlag = 1;
  resumedFlag = 1;
}

void guardInputModes(const termios& saved, const termios& waiting) {
  savedModes = saved;
  waitingModes = waiting;
  inputModesGuarded = 1;
  installHandlers();
}

void releaseInputModes() { inputModesGuarded = 0; }

bool takePromptResumed() { return takeFlag(promptResumedFlag); }

}  // namespace kestrivo

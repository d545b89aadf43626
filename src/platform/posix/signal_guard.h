#pragma once
// What a signal handler must put right on the terminal before the process stops or ends:
// the input modes changed for the key prompt, and the scrolling print area of Screen mode.
// Exit handlers do not run when a signal ends a process, so the handler does it itself,
// with async-signal-safe calls only, and then takes the signal's default action.
//
// The signals so handled are every catchable one whose default action ends the process
// (hangup, interrupt, quit, termination, the alarms and timers, the user signals, the
// CPU limit, the real-time signals, ...), and the stop from the keyboard. Left alone:
// the program-fault signals (segmentation fault, bus error, ...), whose default action
// the sanitizers and core dumps rely on; SIGPIPE and SIGXFSZ, which prepareProcess()
// ignores so that they come back from write() as errors.

#include <termios.h>

#include <string_view>

namespace kestrivo {

// After a write failed with `error`: true once a descriptor that was found non-blocking
// (a terminal a crashed program left so, whose flags are shared with standard input) can
// take more bytes; false for every other error. The flags stay as they were found.
// Async-signal-safe.
bool waitUntilWritable(int fileDescriptor, int error);

// Writes every byte it can to the descriptor and gives up silently on an error: for
// courtesy output (a signal handler's repairs, the controlling terminal's clear).
// Async-signal-safe.
void writeQuietly(int fileDescriptor, std::string_view bytes);

// True when the descriptor is a terminal whose foreground process group is this
// process's: only then may the process change it without being stopped. Async-signal-safe.
bool inTerminalForeground(int fileDescriptor);

// From now on an ending signal lets the whole screen scroll again before it ends the
// process; SIGTSTP does so before the stop. On resume the print area is set up again
// for the window's size then, with the cursor on its last row, unless the key prompt
// waits: then only the last CR LF and the end remain, and the whole screen, which the
// shell has used meanwhile, goes on scrolling. A change of the window's size is noted.
void guardScrollingRegion();

// What has happened since the last call: a resume after a stop, a change of the
// window's size. Each is reported once.
struct ScreenEvents {
  bool resumed = false;
  bool resized = false;
};
ScreenEvents takeScreenEvents();

// Before the key prompt waits: a job in its terminal's background cannot read a key
// there. It lets the whole screen scroll again and stops, as the terminal stops a job
// that reads from the background, until it is brought to the foreground; the resume is
// then reported as one after a stop from the keyboard.
void stopWhileInTerminalBackground();

// While the key prompt waits: a signal restores `saved` on standard input first; on a
// resume after a stop, `waiting` is set up again.
void guardInputModes(const termios& saved, const termios& waiting);
void releaseInputModes();

}  // namespace kestrivo

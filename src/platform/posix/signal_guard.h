#pragma once
// What a signal handler must put right on the terminal before the process stops or ends:
// the input modes changed for the key prompt, and the scrolling print area of Screen mode.
// Exit handlers do not run when a signal ends a process, so the handler does it itself,
// with async-signal-safe calls only, and then takes the signal's default action.
//
// The signals so handled are every catchable one whose default action ends the process
// (hangup, interrupt, quit, termination, the alarms and timers, the user signals, the
// CPU limit, the real-time signals, ...), the stop from the keyboard, and the program
// faults (segmentation fault, bus error, arithmetic, illegal instruction, abort, trap,
// bad system call), which then end the process as they would have, core dump and all;
// in a build with a sanitizer the faults are left to it. Left alone: SIGPIPE and SIGXFSZ,
// which prepareProcess() ignores so that they come back from write() as errors. A
// continue after a stop that no handler saw (SIGSTOP) sets the terminal up again, as
// the resume after Ctrl-Z does.
//
// A handler never waits long on the terminal: bytes it has not taken within a quarter of
// a second are dropped, so that a signal ends the process even when the terminal has
// stopped reading. The input modes are put back all the same, with tcsetattr.

#include <termios.h>

#include <string_view>

namespace kestrivo {

// After a write failed with `error`: true once a descriptor that was found non-blocking
// (a terminal a crashed program left so, whose flags are shared with standard input) can
// take more bytes; false for every other error. The flags stay as they were found.
// Async-signal-safe.
bool waitUntilWritable(int fileDescriptor, int error);

// Writes every byte it can to the descriptor and gives up silently on an error: for
// courtesy output (the controlling terminal's clear, the key prompt shown again).
// Async-signal-safe.
void writeQuietly(int fileDescriptor, std::string_view bytes);

// True when the descriptor is a terminal whose foreground process group is this
// process's: only then may the process change it without being stopped. Async-signal-safe.
bool inTerminalForeground(int fileDescriptor);

// Output paused with Ctrl-S or suspended with tcflow goes on: before the last bytes of a
// run, which would otherwise wait for Ctrl-Q.
void resumeStoppedOutput();

// From now on an ending signal lets the whole screen scroll again before it ends the
// process; SIGTSTP does so before the stop. On resume the print area is set up again
// for the window's size then, with the cursor on its last row, unless the key prompt
// waits: then only the last CR LF and the end remain, and the whole screen, which the
// shell has used meanwhile, goes on scrolling. A change of the window's size is noted.
// A Screen run in the terminal's background does not draw: it stops, as a full-screen
// program that changes the terminal from there is stopped, here before its clear and
// after a resume in the background (bg), until it is in the foreground again.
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

// True, once, when the key prompt has gone on after a stop since the last call: the shell
// has had the screen, and the prompt's line is to be shown again.
bool takePromptResumed();

}  // namespace kestrivo

#pragma once
// What a signal handler must put right on the terminal before the process stops or ends:
// the input modes changed for the key prompt, and the scrolling print area of Screen mode.
// Exit handlers do not run when a signal ends a process, so the handler does it itself,
// with async-signal-safe calls only, and then takes the signal's default action.

#include <termios.h>

#include <string_view>

namespace kestrivo {

// Writes every byte it can to the descriptor and gives up silently on an error: for
// courtesy output (a signal handler's repairs, the controlling terminal's clear).
// Async-signal-safe.
void writeQuietly(int fileDescriptor, std::string_view bytes);

// From now on SIGINT, SIGQUIT, SIGTERM and SIGHUP let the whole screen scroll again
// before they end the process; SIGTSTP does so before the stop. On resume the print area
// is set up again, unless the key prompt waits: then only the last CR LF and the end
// remain, and the whole screen, which the shell has used meanwhile, goes on scrolling.
// `rows` is the height of the screen whose print area is every row but the last.
void guardScrollingRegion(int rows);

// True once after a stop and resume: the shell has written to the terminal meanwhile, so
// its cursor stands anywhere.
bool takeScreenDisturbance();

// While the key prompt waits: a signal restores `saved` on standard input first; on a
// resume after a stop, `waiting` is set up again.
void guardInputModes(const termios& saved, const termios& waiting);
void releaseInputModes();

}  // namespace kestrivo

#pragma once
// The small interfaces through which the tool reaches its machine. The layers above
// include only this header; the real implementations live in a folder per system,
// posix/, windows/ and, for WebAssembly, wasi/, of which a build compiles one, and the
// tests hand in in-memory fakes.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/block_hand_off.h"

namespace kestrivo {

// The wall-clock time of day, local time, to the hundredth of a second.
struct TimeOfDay {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Read once per run, at its start.
  virtual TimeOfDay timeOfDay() = 0;
};

// A write to standard output that did not hand over every byte. `errorNumber` is the
// errno of the failed call.
class WriteError : public std::runtime_error {
 public:
  explicit WriteError(int errorNumber);
  int errorNumber() const noexcept { return errorNumber_; }
  // True when the reader of a pipe has gone away: the run just stops, quietly.
  bool readerGone() const noexcept;

 private:
  int errorNumber_;
};

// The line that tells of a failed write on standard error.
std::string writeFailureReport(const WriteError& failure);

// A write to standard output has failed with this errno. Where the build has exceptions,
// this throws WriteError for the run to catch. A build without them (WebAssembly) ends the
// process here as the run would: quietly with status 0 when the reader has gone, else
// with the report on standard error and status 1.
[[noreturn]] void raiseWriteError(int errorNumber);

// Returns what `body` returns. Where the build has exceptions, a WriteError out of `body`
// is handed to `onFailure` instead, and its result returned. A build without exceptions
// never sees one here: raiseWriteError() has ended the process.
template <class Body, class OnFailure>
int catchWriteError(Body&& body, OnFailure&& onFailure) {
#if defined(__cpp_exceptions)
  try {
    return body();
  } catch (const WriteError& failure) {
    return onFailure(failure);
  }
#else
  static_cast<void>(onFailure);
  return body();
#endif
}

// Standard output as a byte stream. write() hands over every byte or raises the failure
// with raiseWriteError().
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void write(std::string_view bytes) = 0;
};

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

// The size a terminal reports, as rows and columns (zero when it does not know), made
// fit for the console: 25 by 80 when unknown, and at least one row besides the bottom one.
ScreenSize usableScreenSize(int reportedRows, int reportedColumns);

// What has happened to the terminal since the console last asked.
struct ScreenNews {
  // The process was stopped and resumed: the shell has drawn meanwhile, so the
  // terminal's cursor stands anywhere and its scrolling region may be the whole screen.
  bool resumed = false;
  // The window's size, asked afresh, after a resume or a change of the window's size;
  // empty when neither has happened.
  std::optional<ScreenSize> size;
};

// What the tool asks of the terminal, once, at start; and the key press after an error.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // True when standard input is a terminal and, where standard output is one too, the
  // same one: a key read from another terminal would be taken from that terminal's shell.
  virtual bool standardInputIsTerminal() = 0;
  virtual bool standardOutputIsTerminal() = 0;
  // False when TERM is unset or "dumb": such a terminal gets plain lines, no control sequences.
  virtual bool takesControlSequences() = 0;
  // The size of the terminal on standard output; 25 rows of 80 columns when it cannot be had.
  virtual ScreenSize screenSize() = 0;
  // With standard output redirected: blank the process's controlling terminal, if it has
  // one that takes control sequences and the process is in its foreground (a job in the
  // background must not wipe what the foreground shows); otherwise do nothing.
  virtual void clearControllingTerminal() = 0;
  // Screen mode is about to draw with a scrolling print area. From now on, a signal that
  // ends or stops the process first lets the whole screen scroll again, and a resume or
  // a change of the window's size becomes news for takeScreenNews().
  virtual void guardScreen() = 0;
  // Screen mode asks this before each line: what has happened since the last call. Cheap
  // when nothing has.
  virtual ScreenNews takeScreenNews() = 0;
  // After a short pause, discard typed-ahead keys and wait for one key press, not echoed;
  // the rest of that key, or of a paste, is discarded too, so none of it reaches the
  // shell. The terminal's input modes are restored afterwards, also when a signal ends
  // the wait. `prompt` is the line just shown before the wait: after a stop and a resume
  // while waiting, where the shell has had the screen, it is shown again at the cursor.
  virtual void waitForKey(std::string_view prompt) = 0;
};

// A grid of character cells, rows and columns counted from 1, of which every row but the
// last is the print area, and a cursor. The device only turns these requests into what
// the screen needs; it keeps no cursor of its own: the console tells it where to go.
// Positions handed in are always inside the grid.
class ScreenDevice {
 public:
  virtual ~ScreenDevice() = default;
  // Blank every cell, the bottom row included, and let only the print area (rows 1 to
  // size.rows - 1) scroll. The cursor goes to row 1, column 1.
  virtual void clear(ScreenSize size) = 0;
  // The window now has `size`: let only its print area scroll, and blank its bottom row,
  // which may hold anything. Other cells keep what they hold; the cursor is left anywhere.
  virtual void resize(ScreenSize size) = 0;
  // Place the cursor at (row, column).
  virtual void place(int row, int column) = 0;
  // Put printable ASCII text at the cursor, which moves past it; the text fits the row.
  virtual void put(std::string_view text) = 0;
  // Move the cursor to column 1 of the next row; never from the print area's last row.
  virtual void nextRow() = 0;
  // With the cursor on the print area's last row: scroll the print area up by one row,
  // its last row becomes blank, the bottom row stays; the cursor goes to column 1.
  virtual void scrollPrintArea() = 0;
  // End of the run: the whole screen scrolls again, and the cursor is placed at
  // (row, column); with row 0 it stays wherever the last bytes written left it.
  virtual void finish(int row, int column) = 0;
};

class OutputBuffer;

// The machine a run talks to. main() wires the real one; the tests wire fakes.
struct Platform {
  Clock& clock;
  Terminal& terminal;
  OutputBuffer& output;  // standard output, buffered
  ScreenDevice& screen;  // used when the console is in Screen mode
  ByteSink& errors;      // standard error, for a failed write
  // A thread that writes the output's blocks, for a long redirected report; empty, or
  // giving none, where the machine has no use for one.
  BlockHandOffStarter startBlockWriter = {};
};

}  // namespace kestrivo

#pragma once
// Everything the tool shows goes through the Console. In Screen mode it keeps its own
// cursor on a grid of cells and scrolls only the print area (every row but the last);
// in Stream mode it writes the same text as bytes, each line ended by CR LF.

#include <cassert>
#include <cstddef>
#include <string_view>

#include "platform/output_buffer.h"
#include "platform/platform.h"

namespace kestrivo {

enum class ConsoleMode { Screen, Stream };

// Screen only when standard output is a terminal that takes control sequences.
ConsoleMode chooseConsoleMode(Terminal& terminal);

class Console {
 public:
  Console(ConsoleMode mode, ScreenSize size, OutputBuffer& output, ScreenDevice& screen,
          Terminal& terminal);

  void clearScreen();
  void writeText(std::string_view text);
  void endLine();
  void writeLine(std::string_view text) {
    writeText(text);
    endLine();
  }

  // Space for a line of at most `size` characters (below OutputBuffer::maxClaim), to be
  // made in place and then written with commitLine(), which adds the line end. In Stream
  // mode the space is in the output buffer itself: a long report writes millions of lines.
  // Both are inline: a long report calls them for each of its millions of lines.
  char* claimLine(std::size_t size) {
    if (mode_ == ConsoleMode::Stream) {
      claimedLine_ = output_.claim(size + 2);
    } else {
      assert(size <= sizeof line_);
      claimedLine_ = line_;
    }
    return claimedLine_;
  }
  // Writes the first `size` characters made in the space of the last claimLine().
  void commitLine(std::size_t size) {
    if (mode_ == ConsoleMode::Stream) {
      commitStreamLines(claimedLine_, endStreamLine(claimedLine_, size));
      return;
    }
    writeLine({line_, size});
  }

  // Stream mode only: space for `count` lines of at most `size` characters each, one after
  // the other in the output buffer itself. Each line is made in place and ended with
  // endStreamLine(), and the batch is written with commitStreamLines(). A long report
  // claims space for its millions of lines this way, a batch at a time, so that nothing
  // between one line and the next is kept in memory: the cursor stays in a register.
  bool streams() const { return mode_ == ConsoleMode::Stream; }
  char* claimStreamLines(std::size_t count, std::size_t size) {
    assert(streams());
    return output_.claim(count * (size + 2));
  }
  // Puts the line end after the `size` characters at `line`; gives where the next line
  // goes.
  static char* endStreamLine(char* line, std::size_t size) {
    line[size] = '\r';
    line[size + 1] = '\n';
    return line + size + 2;
  }
  // Writes the lines made from `start`, the start of the last claim, up to `end`.
  void commitStreamLines(const char* start, const char* end) {
    output_.commit(static_cast<std::size_t>(end - start));
  }

  // The error report and its key prompt: printable text and CR LF pairs, which go to
  // standard output as they stand, from the console's cursor. On the screen the
  // terminal moves its cursor for them by the rules of lines, and the console follows.
  void writeRaw(std::string_view bytes);

  // Hands every buffered byte to standard output (before waiting for a key, say).
  void flush();

  // End of the run: the terminal is left as a shell expects it and every byte is written.
  void finish();

 private:
  void writeScreenText(std::string_view text);
  void screenLineEnd();
  // Takes the terminal's news: after a resume its cursor is no longer where we left it;
  // the window may have another size.
  void followTerminal();
  void followSize(ScreenSize size);
  // Moves the console's cursor as the terminal moves its own for raw bytes.
  void followRawBytes(std::string_view bytes);
  void followLineEnd();
  // Raw bytes on a print area of one row: their text and line ends as those of lines.
  void writeRawAsLines(std::string_view bytes);
  // Moves the terminal's cursor to the console's, the cheapest way the screen allows.
  void showCursor();

  ConsoleMode mode_;
  ScreenSize size_;
  OutputBuffer& output_;
  ScreenDevice& screen_;
  Terminal& terminal_;
  // Screen mode: the cursor, inside the print area; column size_.columns + 1 means the
  // last cell of the row has been written.
  int row_ = 1;
  int column_ = 1;
  // Where the bytes handed to the screen have left the terminal's cursor; row 0 when
  // that is not known. Column size_.columns + 1 is the terminal's pending wrap.
  int shownRow_ = 0;
  int shownColumn_ = 0;
  // The error report has been written; after a stop and resume at its key prompt the
  // screen is the shell's again, and the rest is written where the terminal's cursor is.
  bool wroteRaw_ = false;
  bool screenGivenBack_ = false;
  // The space of the last claimLine(): in the output buffer, or in Screen mode line_,
  // where the line is made before it is put on the screen.
  char* claimedLine_ = nullptr;
  char line_[OutputBuffer::maxClaim];
};

}  // namespace kestrivo

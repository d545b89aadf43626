#include "report/console.h"

#include <cassert>

namespace kestrivo {

ConsoleMode chooseConsoleMode(Terminal& terminal) {
  return terminal.standardOutputIsTerminal() && terminal.takesControlSequences()
             ? ConsoleMode::Screen
             : ConsoleMode::Stream;
}

Console::Console(ConsoleMode mode, ScreenSize size, OutputBuffer& output, ScreenDevice& screen,
                 Terminal& terminal)
    : mode_(mode), size_(size), output_(output), screen_(screen), terminal_(terminal) {}

void Console::clearScreen() {
  if (mode_ == ConsoleMode::Stream) {
    // A captured report holds no trace of the clear; the terminal, if any, is still cleared.
    terminal_.clearControllingTerminal();
    return;
  }
  terminal_.guardScreen();
  screen_.clear(size_);
  row_ = 1;
  column_ = 1;
  shownRow_ = 1;
  shownColumn_ = 1;
  wroteRaw_ = false;
  screenGivenBack_ = false;
}

void Console::writeText(std::string_view text) {
  if (mode_ == ConsoleMode::Stream) {
    output_.append(text);
    return;
  }
  followTerminal();
  writeScreenText(text);
}

void Console::endLine() {
  if (mode_ == ConsoleMode::Stream) {
    output_.append("\r\n");
    return;
  }
  followTerminal();
  screenLineEnd();
}

void Console::writeRaw(std::string_view bytes) {
  if (mode_ == ConsoleMode::Stream) {
    output_.append(bytes);
    return;
  }
  followTerminal();
  wroteRaw_ = true;
  if (screenGivenBack_) {
    output_.append(bytes);
    return;
  }
  if (size_.rows - 1 < 2) {
    // A print area of one row is no scrolling region to a terminal, and a line feed would
    // reach the bottom row: the bytes are written as lines are.
    writeRawAsLines(bytes);
    return;
  }
  // The bytes start at the console's cursor and, on a print area that is a scrolling
  // region, move the terminal's cursor by the same rules as lines: it stays known.
  if (column_ <= size_.columns) {
    showCursor();
  } else if (shownRow_ != row_ || shownColumn_ != column_) {
    // Past the last column of a window grown narrower, where no cursor can be placed: on
    // the last column instead, which is the same for the CR LF the bytes begin with.
    screen_.place(row_, size_.columns);
  }
  output_.append(bytes);
  followRawBytes(bytes);
}

void Console::writeRawAsLines(std::string_view bytes) {
  for (;;) {
    const std::size_t lineEnd = bytes.find("\r\n");
    writeScreenText(bytes.substr(0, lineEnd));
    if (lineEnd == std::string_view::npos) return;
    screenLineEnd();
    bytes.remove_prefix(lineEnd + 2);
  }
}

void Console::flush() { output_.flush(); }

void Console::finish() {
  if (mode_ == ConsoleMode::Screen) {
    followTerminal();
    if (screenGivenBack_ || (wroteRaw_ && shownRow_ == row_ && shownColumn_ == column_)) {
      // The terminal's cursor already stands where the shell should go on.
      screen_.finish(0, 0);
    } else {
      // Past the last column the visible cursor stays on the last column.
      screen_.finish(row_, column_ <= size_.columns ? column_ : size_.columns);
    }
  }
  output_.flush();
}

void Console::writeScreenText(std::string_view text) {
  while (!text.empty()) {
    // A character never lands beyond the last column: it continues on the next row.
    if (column_ > size_.columns) screenLineEnd();
    const auto columnsLeft = static_cast<std::size_t>(size_.columns - column_ + 1);
    const std::string_view piece = text.substr(0, columnsLeft);
    showCursor();
    screen_.put(piece);
    column_ += static_cast<int>(piece.size());
    shownColumn_ = column_;
    text.remove_prefix(piece.size());
  }
}

void Console::followRawBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t lineEnd = bytes.find("\r\n");
    std::string_view text = bytes.substr(0, lineEnd);
    while (!text.empty()) {
      // The terminal wraps before a character beyond the last column, as the console does.
      if (column_ > size_.columns) followLineEnd();
      const auto columnsLeft = static_cast<std::size_t>(size_.columns - column_ + 1);
      const std::size_t taken = text.size() < columnsLeft ? text.size() : columnsLeft;
      column_ += static_cast<int>(taken);
      text.remove_prefix(taken);
    }
    if (lineEnd == std::string_view::npos) break;
    followLineEnd();
    bytes.remove_prefix(lineEnd + 2);
  }
  shownRow_ = row_;
  shownColumn_ = column_;
}

void Console::followLineEnd() {
  // A line feed on the scrolling region's last row scrolls it; the cursor stays there.
  column_ = 1;
  if (row_ < size_.rows - 1) ++row_;
}

void Console::screenLineEnd() {
  column_ = 1;
  const int lastPrintRow = size_.rows - 1;
  if (row_ < lastPrintRow) {
    ++row_;  // the terminal's cursor follows with the next text
    return;
  }
  // Only a line end on the print area's last row scrolls it, wherever on that row.
  if (shownRow_ != lastPrintRow) screen_.place(lastPrintRow, 1);
  screen_.scrollPrintArea();
  shownRow_ = lastPrintRow;
  shownColumn_ = 1;
}

void Console::followTerminal() {
  if (screenGivenBack_) return;
  const ScreenNews news = terminal_.takeScreenNews();
  if (news.resumed && wroteRaw_) {
    // Stopped at the key prompt: the shell has had the whole screen and keeps it. The
    // rest goes on from wherever the terminal's cursor stands.
    screenGivenBack_ = true;
    return;
  }
  if (news.resumed) shownRow_ = 0;
  // After a resume the shell may have written anywhere, the bottom row included.
  if (news.size &&
      (news.resumed || news.size->rows != size_.rows || news.size->columns != size_.columns)) {
    followSize(*news.size);
  }
}

void Console::followSize(ScreenSize size) {
  size_ = size;
  screen_.resize(size_);
  shownRow_ = 0;
  // A cursor on or below the new bottom row goes to the print area's last row, so that
  // the next line end scrolls; one past a narrower last column wraps with the next text.
  if (row_ > size_.rows - 1) row_ = size_.rows - 1;
  if (column_ > size_.columns + 1) column_ = size_.columns + 1;
}

void Console::showCursor() {
  if (shownRow_ == row_ && shownColumn_ == column_) return;
  if (shownRow_ != 0 && column_ == 1 && row_ == shownRow_ + 1) {
    // The next row lies inside the print area, so this line feed never scrolls.
    screen_.nextRow();
  } else {
    screen_.place(row_, column_);
  }
  shownRow_ = row_;
  shownColumn_ = column_;
}

}  // namespace kestrivo

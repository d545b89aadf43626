#include "report/console.h"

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
  terminal_.guardScreen(size_);
  screen_.clear(size_);
  row_ = 1;
  column_ = 1;
  shownRow_ = 1;
  shownColumn_ = 1;
  cursorFollowsRaw_ = false;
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
  output_.append(bytes);
  cursorFollowsRaw_ = mode_ == ConsoleMode::Screen;
  shownRow_ = 0;
}

void Console::flush() { output_.flush(); }

void Console::finish() {
  if (mode_ == ConsoleMode::Screen) {
    if (cursorFollowsRaw_) {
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
    const auto room = static_cast<std::size_t>(size_.columns - column_ + 1);
    const std::string_view piece = text.substr(0, room);
    showCursor();
    screen_.put(piece);
    column_ += static_cast<int>(piece.size());
    shownColumn_ = column_;
    text.remove_prefix(piece.size());
  }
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
  if (terminal_.takeScreenNews().resumed) shownRow_ = 0;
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

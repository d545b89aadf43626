#include "platform/ansi_screen.h"

#include <charconv>

#include "platform/signal_guard.h"

namespace kestrivo {
namespace {

void appendNumber(OutputBuffer& output, int number) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  output.append({digits, static_cast<std::size_t>(result.ptr - digits)});
}

}  // namespace

void AnsiScreen::clear() {
  // Setting the region moves the cursor home; then normal colours and a blank screen.
  output_.append("\x1b[1;");
  appendNumber(output_, size_.rows - 1);
  output_.append("r\x1b[H\x1b[m\x1b[2J");
  cursorKnown_ = true;
  row_ = 1;
  column_ = 1;
}

void AnsiScreen::put(int row, int column, std::string_view text) {
  forgetCursorIfDisturbed();
  moveTo(row, column);
  output_.append(text);
  column_ += static_cast<int>(text.size());
}

void AnsiScreen::scrollPrintArea() {
  // A line feed on the region's last row scrolls the region, and only the region.
  const int lastPrintRow = size_.rows - 1;
  forgetCursorIfDisturbed();
  if (!cursorKnown_ || row_ != lastPrintRow) placeCursor(lastPrintRow, 1);
  output_.append("\r\n");
  column_ = 1;
}

void AnsiScreen::finish(int row, int column) {
  if (row == 0) {
    // The cursor stays where the last bytes left it: save it around the reset.
    output_.append(
        "\x1b"
        "7\x1b[r\x1b"
        "8");
    return;
  }
  output_.append("\x1b[r");  // the whole screen scrolls again; the cursor goes home
  placeCursor(row, column);
}

void AnsiScreen::forgetCursorIfDisturbed() {
  // Only a stop and resume of a real terminal session moves the cursor behind our back.
  if (takeScreenDisturbance()) cursorKnown_ = false;
}

void AnsiScreen::moveTo(int row, int column) {
  if (cursorKnown_ && row == row_ && column == column_) return;
  if (cursorKnown_ && column == 1 && row == row_ + 1) {
    // The next row is inside the print area, so this line feed never scrolls.
    output_.append("\r\n");
  } else if (cursorKnown_ && column == 1 && row == row_) {
    output_.append("\r");
  } else {
    placeCursor(row, column);
    return;
  }
  row_ = row;
  column_ = column;
}

void AnsiScreen::placeCursor(int row, int column) {
  output_.append("\x1b[");
  appendNumber(output_, row);
  output_.append(";");
  appendNumber(output_, column);
  output_.append("H");
  cursorKnown_ = true;
  row_ = row;
  column_ = column;
}

}  // namespace kestrivo

#include "platform/ansi_screen.h"

#include <charconv>

namespace kestrivo {
namespace {

void appendNumber(OutputBuffer& output, int number) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, number);
  output.append({digits, static_cast<std::size_t>(result.ptr - digits)});
}

}  // namespace

void AnsiScreen::clear(ScreenSize size) {
  // Setting the region moves the cursor home; then normal colours and a blank screen.
  setPrintArea(size);
  output_.append("\x1b[H\x1b[m\x1b[2J");
}

void AnsiScreen::resize(ScreenSize size) {
  setPrintArea(size);
  place(size.rows, 1);
  output_.append("\x1b[m\x1b[2K");
}

void AnsiScreen::setPrintArea(ScreenSize size) {
  const int lastPrintRow = size.rows - 1;
  oneRowPrintArea_ = lastPrintRow < 2;
  if (oneRowPrintArea_) {
    output_.append("\x1b[r");  // the whole screen; nothing ever scrolls it
    return;
  }
  output_.append("\x1b[1;");
  appendNumber(output_, lastPrintRow);
  output_.append("r");
}

void AnsiScreen::place(int row, int column) {
  output_.append("\x1b[");
  appendNumber(output_, row);
  output_.append(";");
  appendNumber(output_, column);
  output_.append("H");
}

void AnsiScreen::scrollPrintArea() {
  if (oneRowPrintArea_) {
    output_.append("\r\x1b[2K");  // the row's contents scroll away: it becomes blank
    return;
  }
  // A line feed on the region's last row scrolls the region, and only the region.
  output_.append("\r\n");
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
  place(row, column);
}

}  // namespace kestrivo

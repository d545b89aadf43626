#include "platform/ansi_screen.h"

namespace kestrivo {

void AnsiScreen::clear(ScreenSize size) {
  // Setting the region moves the cursor home; then normal colours and a blank screen.
  setPrintArea(size);
  output_.append(controls::blankScreen);
}

void AnsiScreen::resize(ScreenSize size) {
  setPrintArea(size);
  place(size.rows, 1);
  output_.append(controls::blankRow);
}

void AnsiScreen::setPrintArea(ScreenSize size) {
  const int lastPrintRow = size.rows - 1;
  oneRowPrintArea_ = lastPrintRow < 2;
  if (oneRowPrintArea_) {
    output_.append(controls::wholeScreenScrolls);  // the whole screen; nothing ever scrolls it
    return;
  }
  output_.append(controls::scrollRows(lastPrintRow).bytes());
}

void AnsiScreen::place(int row, int column) {
  output_.append(controls::cursorTo(row, column).bytes());
}

void AnsiScreen::scrollPrintArea() {
  if (oneRowPrintArea_) {
    // The row's contents scroll away: it becomes blank.
    output_.append(controls::returnAndBlankRow);
    return;
  }
  // A line feed on the region's last row scrolls the region, and only the region.
  output_.append(controls::nextRow);
}

void AnsiScreen::finish(int row, int column) {
  if (row == 0) {
    // The cursor stays where the last bytes left it: saved around the reset.
    output_.append(controls::wholeScreenScrollsCursorStays);
    return;
  }
  output_.append(controls::wholeScreenScrolls);  // the whole screen again; the cursor goes home
  place(row, column);
}

}  // namespace kestrivo

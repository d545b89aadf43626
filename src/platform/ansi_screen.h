#pragma once
// The screen of a terminal that takes ANSI control sequences, drawn through the run's
// output buffer: a scrolling region for the print area, and cursor movement only where
// the text does not already stand at the terminal's cursor. A long report costs little
// more than its text: one CR LF per line.

#include "platform/output_buffer.h"
#include "platform/platform.h"

namespace kestrivo {

class AnsiScreen final : public ScreenDevice {
 public:
  AnsiScreen(OutputBuffer& output, ScreenSize size) : output_(output), size_(size) {}

  void clear() override;
  void put(int row, int column, std::string_view text) override;
  void scrollPrintArea() override;
  void finish(int row, int column) override;

 private:
  void forgetCursorIfDisturbed();
  void moveTo(int row, int column);
  void placeCursor(int row, int column);

  OutputBuffer& output_;
  ScreenSize size_;
  // Where the terminal's cursor stands, as far as is known. Column size_.columns + 1 is
  // the terminal's pending wrap after the last column: a CR or a placement ends it.
  bool cursorKnown_ = false;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace kestrivo

#pragma once
// The screen of a terminal that takes ANSI control sequences, drawn through the run's
// output buffer: a scrolling region for the print area, a line feed on its last row to
// scroll it. Where the cursor goes is the console's business; this only says it, in the
// sequences of control_sequences.h.

#include "platform/control_sequences.h"
#include "platform/output_buffer.h"
#include "platform/platform.h"

namespace kestrivo {

class AnsiScreen final : public ScreenDevice {
 public:
  explicit AnsiScreen(OutputBuffer& output) : output_(output) {}

  void clear(ScreenSize size) override;
  void resize(ScreenSize size) override;
  void place(int row, int column) override;
  void put(std::string_view text) override { output_.append(text); }
  void nextRow() override { output_.append(controls::nextRow); }
  void scrollPrintArea() override;
  void finish(int row, int column) override;

 private:
  void setPrintArea(ScreenSize size);

  OutputBuffer& output_;
  // A print area of one row is no scrolling region to a terminal: its scroll is a blank.
  bool oneRowPrintArea_ = false;
};

}  // namespace kestrivo

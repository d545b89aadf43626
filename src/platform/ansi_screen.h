#pragma once
// The screen of a terminal that takes ANSI control sequences, drawn through the run's
// output buffer: a scrolling region for the print area, cursor placement only where the
// text does not already stand at the cursor.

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
  OutputBuffer& output_;
  ScreenSize size_;
};

}  // namespace kestrivo

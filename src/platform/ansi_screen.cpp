#include "platform/ansi_screen.h"

namespace kestrivo {

void AnsiScreen::clear() { output_.append("\x1b[H\x1b[2J"); }  // TODO: stub
void AnsiScreen::put(int, int, std::string_view text) { output_.append(text); }
void AnsiScreen::scrollPrintArea() { output_.append("\r\n"); }
void AnsiScreen::finish(int, int) {}

}  // namespace kestrivo

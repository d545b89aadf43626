#pragma once
// The real machine on Windows: the local time from the system, the console through the
// console API, and standard output and standard error as handles written in binary, byte
// for byte. Screen mode draws with the same control sequences as on other systems, through
// the console's virtual-terminal processing; a console without it gets plain lines.

#include <windows.h>

#include <optional>

#include "platform/platform.h"

namespace kestrivo {

class WindowsClock final : public Clock {
 public:
  TimeOfDay timeOfDay() override;
};

// Writes straight to a handle with WriteFile: no C library stream in between that could
// turn the report's CR LF into CR CR LF.
class HandleSink final : public ByteSink {
 public:
  explicit HandleSink(HANDLE handle) : handle_(handle) {}
  void write(std::string_view bytes) override;

 private:
  HANDLE handle_;
};

// The errno value that stands for a failed write's system error code, so that a write
// error reads as on other systems and a closed pipe ends the run quietly.
int errorNumberOf(DWORD systemError);

// The console's window, as rows and columns, made fit for the console (usableScreenSize).
ScreenSize screenSizeOf(const CONSOLE_SCREEN_BUFFER_INFO& info);

// The input mode of the key prompt: one key at a time and no echo, with Ctrl-C still a
// signal.
DWORD keyPromptInputMode(DWORD saved);

// True for a key event that is a key press of its own: a key going down, but not a lone
// Shift, Ctrl, Alt or lock key, which are only held with another.
bool isKeyPress(const INPUT_RECORD& record);

class WindowsTerminal final : public Terminal {
 public:
  // Switches virtual-terminal processing on for standard output where it is a console
  // that has it.
  WindowsTerminal();
  // Puts standard output's console mode back as it was.
  ~WindowsTerminal() override;
  WindowsTerminal(const WindowsTerminal&) = delete;
  WindowsTerminal& operator=(const WindowsTerminal&) = delete;

  bool standardInputIsTerminal() override;
  bool standardOutputIsTerminal() override;
  // True when standard output's console processes control sequences.
  bool takesControlSequences() override;
  ScreenSize screenSize() override;
  void clearControllingTerminal() override;
  void guardScreen() override;
  // Nothing stops and resumes a Windows console program, but its window may change its
  // size. The console sends no signal for that, so the size is asked again, at most
  // every so often: a line costs no extra system call.
  ScreenNews takeScreenNews() override;
  // No signal stops and resumes a console process: the prompt is never shown again.
  void waitForKey(std::string_view prompt) override;

 private:
  HANDLE output_;
  std::optional<DWORD> savedOutputMode_;  // set when the mode was changed
  bool controlSequences_ = false;
  std::optional<ScreenSize> size_;
  bool guarded_ = false;
  ULONGLONG sizeAskedAt_ = 0;  // GetTickCount64() of the last look at the window
};

}  // namespace kestrivo

#include "platform/windows/windows_platform.h"

#include <atomic>
#include <cerrno>

#include "platform/control_sequences.h"

namespace kestrivo {
namespace {

// How long the key prompt shows before typed-ahead keys are thrown away.
constexpr DWORD keyPromptPauseMilliseconds = 500;

// How often Screen mode looks at the console window's size, at most.
constexpr ULONGLONG sizeAskingIntervalMilliseconds = 100;

// What the console control handler puts back. It runs on a thread of its own, which the
// system starts for Ctrl-C, Ctrl-Break or the closing of the console window.
struct ConsoleRepairs {
  HANDLE output = nullptr;
  DWORD outputMode = 0;
  std::atomic<bool> outputModeChanged{false};
  std::atomic<bool> regionSet{false};
  HANDLE input = nullptr;
  DWORD inputMode = 0;
  std::atomic<bool> inputModeChanged{false};
  bool handlerInstalled = false;
};
ConsoleRepairs repairs;

// Writes what it can and gives up silently: a courtesy, not the run's output.
void writeQuietly(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) == 0 ||
        written == 0)
      return;
    bytes.remove_prefix(written);
  }
}

void putConsoleBack() {
  if (repairs.inputModeChanged.exchange(false)) SetConsoleMode(repairs.input, repairs.inputMode);
  if (repairs.regionSet.exchange(false))
    writeQuietly(repairs.output, controls::wholeScreenScrollsAfterCut);
  if (repairs.outputModeChanged.exchange(false)) SetConsoleMode(repairs.output, repairs.outputMode);
}

BOOL WINAPI onConsoleControl(DWORD) {
  putConsoleBack();
  return FALSE;  // the next handler, the system's own, ends the process
}

void installControlHandler() {
  if (repairs.handlerInstalled) return;
  repairs.handlerInstalled = SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// Blanks every cell of the console's window with the console API, for a console that
// does not process control sequences, and puts the cursor in its top left corner.
void fillWindowWithBlanks(HANDLE console) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(console, &info) == 0) return;
  const SMALL_RECT window = info.srWindow;
  const DWORD width = static_cast<DWORD>(window.Right - window.Left + 1);
  for (SHORT row = window.Top; row <= window.Bottom; ++row) {
    const COORD start{window.Left, row};
    DWORD done = 0;
    FillConsoleOutputCharacterA(console, ' ', width, start, &done);
    FillConsoleOutputAttribute(console, info.wAttributes, width, start, &done);
  }
  SetConsoleCursorPosition(console, COORD{window.Left, window.Top});
}

void readOneKey(HANDLE input) {
  INPUT_RECORD record{};
  DWORD read = 0;
  while (ReadConsoleInputA(input, &record, 1, &read) != 0) {
    if (read == 1 && isKeyPress(record)) return;
  }
}

}  // namespace

TimeOfDay WindowsClock::timeOfDay() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  // Hundredths are cut, not rounded: .999 is still the same second.
  return {local.wHour, local.wMinute, local.wSecond, local.wMilliseconds / 10};
}

int errorNumberOf(DWORD systemError) {
  switch (systemError) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;  // the reader has gone
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
  }
}

void HandleSink::write(std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit length; a gigabyte at a time is plenty.
    const auto chunk = static_cast<DWORD>(bytes.size() < (1u << 30) ? bytes.size() : (1u << 30));
    DWORD written = 0;
    if (WriteFile(handle_, bytes.data(), chunk, &written, nullptr) == 0)
      raiseWriteError(errorNumberOf(GetLastError()));
    // No progress and no reason: give up rather than spin.
    if (written == 0) raiseWriteError(EIO);
    bytes.remove_prefix(written);
  }
}

ScreenSize screenSizeOf(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return usableScreenSize(info.srWindow.Bottom - info.srWindow.Top + 1,
                          info.srWindow.Right - info.srWindow.Left + 1);
}

DWORD keyPromptInputMode(DWORD saved) {
  const DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                    ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  return (saved & ~off) | ENABLE_PROCESSED_INPUT;
}

bool isKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || record.Event.KeyEvent.bKeyDown == 0) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return false;
    default: return true;
  }
}

WindowsTerminal::WindowsTerminal() : output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  DWORD mode = 0;
  if (GetConsoleMode(output_, &mode) == 0) return;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
    controlSequences_ = true;
    return;
  }
  // Wrapping at the end of a row stays on: the screen model expects a terminal's wrap.
  if (SetConsoleMode(output_, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) return;
  controlSequences_ = true;
  savedOutputMode_ = mode;
  repairs.output = output_;
  repairs.outputMode = mode;
  repairs.outputModeChanged = true;
  // Whatever the run turns out to be (a report, JSON, the help), Ctrl-C puts it back.
  installControlHandler();
}

WindowsTerminal::~WindowsTerminal() {
  if (repairs.outputModeChanged.exchange(false)) SetConsoleMode(output_, *savedOutputMode_);
}

bool WindowsTerminal::standardInputIsTerminal() {
  return isConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool WindowsTerminal::standardOutputIsTerminal() { return isConsole(output_); }

bool WindowsTerminal::takesControlSequences() { return controlSequences_; }

ScreenSize WindowsTerminal::screenSize() {
  if (!size_) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    size_ = GetConsoleScreenBufferInfo(output_, &info) != 0 ? screenSizeOf(info) : ScreenSize{};
  }
  return *size_;
}

void WindowsTerminal::clearControllingTerminal() {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return;  // no console: nothing to clear
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode) != 0) {
    if (SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
      writeQuietly(console, controls::blankScreen);
      SetConsoleMode(console, mode);
    } else {
      fillWindowWithBlanks(console);
    }
  }
  CloseHandle(console);
}

void WindowsTerminal::guardScreen() {
  repairs.output = output_;
  repairs.regionSet = true;
  installControlHandler();
  guarded_ = true;
  sizeAskedAt_ = GetTickCount64();
}

ScreenNews WindowsTerminal::takeScreenNews() {
  if (!guarded_) return {};
  const ULONGLONG now = GetTickCount64();
  if (now - sizeAskedAt_ < sizeAskingIntervalMilliseconds) return {};
  sizeAskedAt_ = now;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetConsoleScreenBufferInfo(output_, &info) == 0) return {};
  const ScreenSize size = screenSizeOf(info);
  const ScreenSize known = screenSize();
  if (size.rows == known.rows && size.columns == known.columns) return {};
  size_ = size;
  return {false, size};
}

void WindowsTerminal::waitForKey(std::string_view) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (GetConsoleMode(input, &saved) == 0) return;
  repairs.input = input;
  repairs.inputMode = saved;
  repairs.inputModeChanged = true;
  installControlHandler();
  SetConsoleMode(input, keyPromptInputMode(saved));
  Sleep(keyPromptPauseMilliseconds);
  FlushConsoleInputBuffer(input);
  readOneKey(input);
  // The key's release, and whatever came with it, must not reach the shell.
  FlushConsoleInputBuffer(input);
  if (repairs.inputModeChanged.exchange(false)) SetConsoleMode(input, saved);
}

}  // namespace kestrivo

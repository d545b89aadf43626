#include "platform/windows/windows_platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

namespace kestrivo {
namespace {

TEST(WindowsErrorTest, SystemErrorsReadAsTheirErrnoValues) {
  struct Case {
    DWORD systemError;
    int errorNumber;
  };
  const Case cases[] = {
      {ERROR_BROKEN_PIPE, EPIPE},     {ERROR_NO_DATA, EPIPE},
      {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_INVALID_HANDLE, EBADF},  {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_NOT_ENOUGH_MEMORY, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemError);
    EXPECT_EQ(errorNumberOf(c.systemError), c.errorNumber);
  }
  // A closed pipe ends the run quietly, as on other systems; a full disk is reported.
  EXPECT_TRUE(WriteError(errorNumberOf(ERROR_NO_DATA)).readerGone());
  EXPECT_FALSE(WriteError(errorNumberOf(ERROR_DISK_FULL)).readerGone());
  EXPECT_STREQ(WriteError(errorNumberOf(ERROR_DISK_FULL)).what(), "No space left on device");
}

TEST(WindowsConsoleTest, TheScreenIsTheWindowNotTheWholeBuffer) {
  struct Case {
    SMALL_RECT window;  // left, top, right, bottom, counted from 0
    int rows, columns;
  };
  const Case cases[] = {
      {{0, 0, 79, 24}, 25, 80},
      {{0, 270, 119, 299}, 30, 120},  // a buffer of 9001 rows, scrolled down
      {{0, 5, 39, 5}, 2, 40},         // one row: one besides the bottom row is kept
  };
  for (const Case& c : cases) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    info.dwSize = COORD{200, 9001};
    info.srWindow = c.window;
    const ScreenSize size = screenSizeOf(info);
    EXPECT_EQ(size.rows, c.rows);
    EXPECT_EQ(size.columns, c.columns);
  }
}

TEST(WindowsConsoleTest, KeyPromptReadsKeysUnechoedAndKeepsCtrlCASignal) {
  // A console's usual input mode.
  const DWORD usual = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                      ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                      ENABLE_EXTENDED_FLAGS;
  const DWORD waiting = keyPromptInputMode(usual);
  EXPECT_EQ(waiting & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT), 0u);
  EXPECT_NE(waiting & ENABLE_PROCESSED_INPUT, 0u);
  EXPECT_EQ(waiting & (ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS),
            ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS);
  // Even where Ctrl-C had been switched to a key, the prompt keeps it a signal.
  EXPECT_NE(keyPromptInputMode(ENABLE_LINE_INPUT) & ENABLE_PROCESSED_INPUT, 0u);
}

INPUT_RECORD keyEvent(WORD virtualKey, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  return record;
}

TEST(WindowsConsoleTest, OnlyAKeyGoingDownThatIsNotAModifierEndsThePrompt) {
  EXPECT_TRUE(isKeyPress(keyEvent('A', true)));
  EXPECT_TRUE(isKeyPress(keyEvent(VK_RETURN, true)));
  EXPECT_TRUE(isKeyPress(keyEvent(VK_ESCAPE, true)));
  EXPECT_TRUE(isKeyPress(keyEvent(VK_F1, true)));
  EXPECT_FALSE(isKeyPress(keyEvent('A', false)));  // the release of a key
  for (const int modifier : {VK_SHIFT, VK_CONTROL, VK_MENU, VK_CAPITAL, VK_NUMLOCK})
    EXPECT_FALSE(isKeyPress(keyEvent(static_cast<WORD>(modifier), true))) << modifier;
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  EXPECT_FALSE(isKeyPress(focus));
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  EXPECT_FALSE(isKeyPress(mouse));
}

// A pipe whose ends are closed at the end of the test, unless a test closes one first.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  Pipe() { EXPECT_NE(CreatePipe(&read, &write, nullptr, 4096), 0); }
  ~Pipe() {
    if (read != nullptr) CloseHandle(read);
    if (write != nullptr) CloseHandle(write);
  }
  void closeRead() {
    CloseHandle(read);
    read = nullptr;
  }
};

std::string readAll(HANDLE handle) {
  std::string bytes;
  char chunk[4096];
  DWORD n = 0;
  while (ReadFile(handle, chunk, sizeof chunk, &n, nullptr) != 0 && n > 0) bytes.append(chunk, n);
  return bytes;
}

TEST(HandleSinkTest, BytesArriveWholeAndUntranslated) {
  // Far more than the pipe holds, with the report's CR LF line ends, and a lone LF that
  // a text-mode stream would turn into CR LF.
  std::string bytes;
  for (int i = 0; i < 20000; ++i) bytes += "     10.00 gp Azurite\r\n";
  bytes += "\n\r\n";
  Pipe pipe;
  std::string received;
  std::thread reader([&] { received = readAll(pipe.read); });
  HandleSink(pipe.write).write(bytes);
  CloseHandle(pipe.write);
  pipe.write = nullptr;
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(HandleSinkTest, AClosedPipeIsAWriteErrorOfAReaderGone) {
  Pipe pipe;
  pipe.closeRead();
  try {
    HandleSink(pipe.write).write("lost\r\n");
    FAIL() << "the write to a pipe without a reader succeeded";
  } catch (const WriteError& error) {
    EXPECT_TRUE(error.readerGone()) << error.what();
  }
}

TEST(HandleSinkTest, AnInvalidHandleIsAWriteError) {
  try {
    HandleSink(INVALID_HANDLE_VALUE).write("lost\r\n");
    FAIL() << "the write to an invalid handle succeeded";
  } catch (const WriteError& error) {
    EXPECT_FALSE(error.readerGone());
  }
}

}  // namespace
}  // namespace kestrivo

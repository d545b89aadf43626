#include "platform/posix/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/control_sequences.h"
#include "platform/posix/key_bytes.h"
#include "platform/posix/signal_guard.h"

namespace kestrivo {
namespace {

TEST(UsableScreenSizeTest, UnknownSizesFallBackAndARowIsLeftBesidesTheBottomOne) {
  struct Case {
    int rows, columns;
    int expectedRows, expectedColumns;
  };
  const Case cases[] = {
      {0, 0, 25, 80}, {0, 132, 25, 80}, {50, 0, 25, 80},    {1, 40, 2, 40},
      {2, 10, 2, 10}, {10, 24, 10, 24}, {60, 200, 60, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " by " << c.columns);
    const ScreenSize size = usableScreenSize(c.rows, c.columns);
    EXPECT_EQ(size.rows, c.expectedRows);
    EXPECT_EQ(size.columns, c.expectedColumns);
  }
}

// Puts TERM back as it was, whatever a test sets.
class TermVariable {
 public:
  TermVariable() {
    if (const char* term = std::getenv("TERM")) saved_ = term;
  }
  ~TermVariable() {
    if (saved_) {
      ::setenv("TERM", saved_->c_str(), 1);
    } else {
      ::unsetenv("TERM");
    }
  }

 private:
  std::optional<std::string> saved_;
};

TEST(PosixTerminalTest, OnlyANamedTerminalOtherThanDumbTakesControlSequences) {
  const TermVariable restore;
  struct Case {
    const char* term;  // nullptr: unset
    bool expected;
  };
  const Case cases[] = {{nullptr, false}, {"", false},     {"dumb", false},
                        {"xterm", true},  {"vt100", true}, {"dumber", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    if (c.term) {
      ::setenv("TERM", c.term, 1);
    } else {
      ::unsetenv("TERM");
    }
    PosixTerminal terminal;
    EXPECT_EQ(terminal.takesControlSequences(), c.expected);
  }
}

int writeErrorOf(int fileDescriptor, const std::string& bytes) {
  try {
    FileSink(fileDescriptor).write(bytes);
  } catch (const WriteError& error) {
    return error.errorNumber();
  }
  return 0;
}

TEST(FileSinkTest, FailuresComeBackAsWriteErrorsWithTheirReason) {
  prepareProcess();  // a closed pipe must not kill the test
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(writeErrorOf(full, "x"), ENOSPC);
  ::close(full);

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  EXPECT_EQ(writeErrorOf(ends[1], "x"), EPIPE);
  ::close(ends[1]);

  EXPECT_EQ(writeErrorOf(ends[1], "x"), EBADF);  // closed just now
}

// A pipe takes far less than a mebibyte at once: every short write must be carried on.
TEST(FileSinkTest, AWriteLargerThanThePipeArrivesWhole) {
  std::string bytes(1 << 20, ' ');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(ends[0], chunk, sizeof chunk)) > 0) {
      received.append(chunk, static_cast<std::size_t>(n));
    }
  });
  FileSink(ends[1]).write(bytes);
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(received, bytes);
}

// The key prompt waits long for the rest of a key only inside its escape sequence.
TEST(KeyBytesTest, OnlyAnUnfinishedEscapeSequenceWaitsForItsRest) {
  struct Case {
    std::string_view bytes;
    bool unfinished;
  };
  const Case cases[] = {
      {"x", false},
      {"\x1b", true},
      {"\x1b[", true},
      {"\x1b[1;5", true},
      {"\x1b[1;5D", false},
      {"\x1b[A", false},
      {"\x1bO", true},
      {"\x1bOP", false},
      {"\x1bx", false},
      {"\x1b[15~", false},
      {"\x1b[200~pasted", false},
      {"ab\x1b", true},
      {"\x1b\x1b", true},
      {"\x1b[A\x1b[", true},
      {"\x1b[\x01", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(afterBytes(KeyBytes::BetweenKeys, c.bytes) != KeyBytes::BetweenKeys, c.unfinished);
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
constexpr bool sanitized = __has_feature(address_sanitizer);
#else
constexpr bool sanitized = false;
#endif

// Each call keeps a page of the stack, until the stack runs out.
// NOLINTNEXTLINE(misc-no-recursion): running out of stack is the point
[[gnu::noinline]] int useUpTheStack(int depth) {
  volatile char page[4096];
  page[0] = static_cast<char>(depth);
  if (depth == INT_MAX) return page[0];
  return useUpTheStack(depth + 1) + page[0];
}

// A Screen run, its output to `output`, that then runs out of stack; no core is dumped.
void overflowTheStackOfAScreenRun(int output) {
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::dup2(output, STDOUT_FILENO);
  guardScrollingRegion();
  useUpTheStack(0);
}

#if GTEST_HAS_DEATH_TEST
// With no stack left, the handler of the fault still runs, on a stack of its own: it puts
// the screen back, and the fault then ends the process as it would have.
TEST(SignalGuardDeathTest, AStackOverflowPutsTheScreenBackAndEndsByTheFault) {
  if (sanitized) GTEST_SKIP() << "a sanitized build leaves the faults to its sanitizer";
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EXIT(overflowTheStackOfAScreenRun(ends[1]), testing::KilledBySignal(SIGSEGV), "");
  ::close(ends[1]);
  char bytes[64];
  const ssize_t n = ::read(ends[0], bytes, sizeof bytes);
  ::close(ends[0]);
  EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<std::size_t>(n) : 0),
            controls::wholeScreenScrollsAfterCut);
}
#endif

}  // namespace
}  // namespace kestrivo

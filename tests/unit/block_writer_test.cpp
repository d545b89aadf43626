// The writer thread of a long redirected report, and how many processors the process may
// use.

#include "platform/posix/block_writer.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/command_line.h"
#include "driver/run.h"
#include "fakes/fake_platform.h"
#include "platform/output_buffer.h"
#include "platform/posix/processors.h"

namespace kestrivo {
namespace {

using fakes::RecordingSink;

// Fills a block with `size` copies of `fill` and hands it over.
char* handOverFilled(BlockWriter& writer, char* block, std::size_t size, char fill) {
  std::memset(block, fill, size);
  return writer.handOver(block, size);
}

TEST(BlockWriter, WritesEveryBlockWholeAndInOrder) {
  RecordingSink sink;
  std::string expected;
  {
    std::vector<char> own(64);  // outlives the writer, which writes from it
    BlockWriter writer(sink, 64, 4);
    char* block = own.data();
    // More blocks than the writer has, so that every block is filled again after it has
    // been written, and the run waits for free blocks now and then.
    for (int i = 0; i < 20; ++i) {
      const std::size_t size = 1 + static_cast<std::size_t>(i) * 3;
      expected.append(size, static_cast<char>('a' + i));
      block = handOverFilled(writer, block, size, static_cast<char>('a' + i));
    }
    writer.drain();
  }
  EXPECT_EQ(sink.bytes, expected);
  ASSERT_EQ(sink.writeSizes.size(), 20u);
  EXPECT_EQ(sink.writeSizes[19], 58u);
}

// A sink that keeps each write waiting until the test lets it go, and notes on which
// thread and with which signals blocked it was called.
class GatedSink final : public ByteSink {
 public:
  void write(std::string_view handed) override {
    std::unique_lock<std::mutex> lock(mutex_);
    thread = std::this_thread::get_id();
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    interruptBlocked = sigismember(&mask, SIGINT) == 1;
    terminationBlocked = sigismember(&mask, SIGTERM) == 1;
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_ > 0; });
    --released_;
    --waiting_;
    bytes.append(handed);
  }
  void waitForWriter() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ > 0; });
  }
  void release(int writes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    released_ += writes;
    changed_.notify_all();
  }

  std::string bytes;
  std::thread::id thread;
  bool interruptBlocked = false;
  bool terminationBlocked = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  int released_ = 0;
};

TEST(BlockWriter, WritesOnAThreadOfItsOwnWithSignalsLeftToTheRun) {
  GatedSink sink;
  std::vector<char> own(16);  // outlives the writer, which writes from it
  BlockWriter writer(sink, 16, 2);
  char* block = handOverFilled(writer, own.data(), 16, 'x');
  sink.waitForWriter();
  EXPECT_NE(sink.thread, std::this_thread::get_id());
  // Signal handlers run on the thread that owns the terminal's state, not the writer's.
  EXPECT_TRUE(sink.interruptBlocked);
  EXPECT_TRUE(sink.terminationBlocked);
  sigset_t mine;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mine);
  EXPECT_EQ(sigismember(&mine, SIGINT), 0) << "the run's own thread keeps its signals";
  sink.release(1);
  writer.drain();
  static_cast<void>(block);
  EXPECT_EQ(sink.bytes, std::string(16, 'x'));
}

TEST(BlockWriter, TheRunWaitsWhileEveryBlockIsStillToBeWritten) {
  GatedSink sink;
  std::vector<char> own(8);  // outlives the writer, which writes from it
  BlockWriter writer(sink, 8, 2);
  char* block = handOverFilled(writer, own.data(), 8, '1');  // being written
  sink.waitForWriter();
  std::atomic<bool> returned = false;
  std::thread run([&] {
    // The second block goes into the queue; no block is free until the first is written.
    handOverFilled(writer, block, 8, '2');
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(returned);
  sink.release(2);
  run.join();
  EXPECT_TRUE(returned);
  writer.drain();
  EXPECT_EQ(sink.bytes, "1111111122222222");
}

TEST(BlockWriter, AFailedWriteWritesNothingAfterItAndReachesTheRun) {
  RecordingSink sink;
  sink.failAfter = 100;  // 100 bytes fit, then the disk is full
  sink.failErrno = ENOSPC;
  std::vector<char> own(64);  // outlives the writer, which writes from it
  BlockWriter writer(sink, 64, 3);
  char* block = own.data();
  int handedOver = 0;
  int raisedErrno = 0;
  try {
    for (; handedOver < 1000; ++handedOver)
      block = handOverFilled(writer, block, 64, static_cast<char>('A' + handedOver % 26));
    writer.drain();
  } catch (const WriteError& failure) {
    raisedErrno = failure.errorNumber();
  }
  EXPECT_EQ(raisedErrno, ENOSPC);
  // The run learns of it within the blocks the writer holds, not at the end.
  EXPECT_LE(handedOver, 4);
  EXPECT_EQ(sink.bytes, std::string(64, 'A') + std::string(36, 'B'));
  EXPECT_EQ(sink.writeSizes.size(), 2u) << "no block is written after the failed one";
}

TEST(BlockWriter, AFailureRaisedByTheDrainAtTheEnd) {
  RecordingSink sink;
  sink.failAfter = 10;
  sink.failErrno = EPIPE;
  std::vector<char> own(64);  // outlives the writer, which writes from it
  BlockWriter writer(sink, 64, 2);
  writer.handOver(own.data(), 20);
  try {
    writer.drain();
    ADD_FAILURE() << "the drain let a failed write pass";
  } catch (const WriteError& failure) {
    EXPECT_TRUE(failure.readerGone());
  }
  EXPECT_EQ(sink.bytes.size(), 10u);
}

// Whatever a system counts, a process runs on one processor at least, and on no more than
// the machine has.
TEST(UsableProcessors, AtLeastOneAndNoMoreThanTheMachineHas) {
  const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
  ASSERT_GT(configured, 0);
  EXPECT_GE(usableProcessors(), 1u);
  EXPECT_LE(usableProcessors(), static_cast<unsigned>(configured));
}

#if defined(__linux__)
// Linux tells the processors the process is bound to (processors_linux.cpp).
TEST(UsableProcessors, FollowsTheAffinityMaskNotTheMachine) {
  cpu_set_t before;
  ASSERT_EQ(::sched_getaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(usableProcessors(), static_cast<unsigned>(CPU_COUNT(&before)));
  std::size_t first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned bound = usableProcessors();
  ASSERT_EQ(::sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(bound, 1u);
}
#endif

// ---- A whole run with its writer thread ---------------------------------------------

// One redirected run against fakes; with `threaded`, the platform gives it a writer thread.
struct PipelinedRunRig {
  explicit PipelinedRunRig(bool threaded) : clock(TimeOfDay{12, 34, 56, 78}), output(sink) {
    if (threaded) {
      platform.startBlockWriter = [this]() -> std::unique_ptr<BlockHandOff> {
        ++writersStarted;
        return std::make_unique<BlockWriter>(sink, OutputBuffer::blockSize, 3);
      };
    }
  }
  int run(std::string_view argumentText) {
    return runTool(argumentText, clock.timeOfDay(), platform);
  }

  fakes::FakeClock clock;
  fakes::FakeTerminal terminal;
  RecordingSink sink;
  OutputBuffer output;
  fakes::FakeScreen screen{ScreenSize{}};
  RecordingSink errors;
  Platform platform{clock, terminal, output, screen, errors};
  int writersStarted = 0;
};

TEST(PipelinedRun, WritesTheBytesOfTheRunOnOneThreadInFullBlocks) {
  PipelinedRunRig plain(false);
  PipelinedRunRig threaded(true);
  EXPECT_EQ(plain.run("100000"), 0);
  EXPECT_EQ(threaded.run("100000"), 0);
  EXPECT_EQ(threaded.writersStarted, 1);
  EXPECT_EQ(threaded.sink.bytes, plain.sink.bytes);
  ASSERT_GT(threaded.sink.writeSizes.size(), 30u);
  for (std::size_t i = 0; i + 1 < threaded.sink.writeSizes.size(); ++i)
    EXPECT_EQ(threaded.sink.writeSizes[i], OutputBuffer::capacity) << "write " << i;
}

TEST(PipelinedRun, OnlyALongRedirectedReportStartsAWriter) {
  struct Case {
    const char* argument;
    bool screen;
  };
  const Case cases[] = {
      {"10", false}, {"16383", false}, {"0", false}, {"1E39", false}, {"100000", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    PipelinedRunRig rig(true);
    rig.terminal.outputIsTerminal = c.screen;
    rig.terminal.controlSequences = c.screen;
    EXPECT_EQ(rig.run(c.argument), 0);
    EXPECT_EQ(rig.writersStarted, 0);
  }
}

// A seed given on the command line is only a value: the run it seeds plans its writer
// thread exactly as a run seeded from the clock does.
TEST(PipelinedRun, ASeededRunStartsTheWriterThatTheClockRunStarts) {
  for (const char* count : {"16383", "16384"}) {
    std::string bytes[2];
    int started[2] = {};
    for (int seeded = 0; seeded < 2; ++seeded) {
      SCOPED_TRACE(::testing::Message() << count << (seeded ? " gems, --seed" : " gems, clock"));
      PipelinedRunRig rig(true);
      std::vector<const char*> arguments = {count};
      if (seeded) arguments.insert(arguments.begin(), {"--seed", "12:34:56.78"});
      EXPECT_EQ(runCommandLine(arguments, rig.platform), 0);
      EXPECT_EQ(rig.clock.reads, seeded ? 0 : 1);
      bytes[seeded] = rig.sink.bytes;
      started[seeded] = rig.writersStarted;
    }
    EXPECT_EQ(started[0], std::string_view(count) == "16384" ? 1 : 0) << count;
    EXPECT_EQ(started[1], started[0]) << count;
    EXPECT_EQ(bytes[1], bytes[0]) << count;
  }
}

// A failed write keeps its meaning with the writer thread: a closed pipe ends the run
// quietly, any other failure is told once, with status 1; every byte before the failure
// is written and none after it.
TEST(PipelinedRun, AFailedWriteMeansWhatItMeansWithoutTheThread) {
  struct Case {
    int errorNumber;
    std::size_t failAfter;
    int status;
    std::string told;
  };
  const Case cases[] = {
      {EPIPE, 0, 0, ""},
      {EPIPE, 70000, 0, ""},
      {ENOSPC, 0, 1, "kestrivo: write error: No space left on device\n"},
      {ENOSPC, 1000000, 1, "kestrivo: write error: No space left on device\n"},
      {EIO, 100, 1, "kestrivo: write error: Input/output error\n"},
  };
  PipelinedRunRig whole(false);
  whole.run("100000");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "errno " << c.errorNumber << " after " << c.failAfter);
    PipelinedRunRig rig(true);
    rig.sink.failAfter = c.failAfter;
    rig.sink.failErrno = c.errorNumber;
    EXPECT_EQ(rig.run("100000"), c.status);
    EXPECT_EQ(rig.writersStarted, 1);
    EXPECT_EQ(rig.errors.bytes, c.told);
    EXPECT_EQ(rig.sink.bytes, whole.sink.bytes.substr(0, c.failAfter));
    EXPECT_EQ(rig.sink.writeSizes.size(), c.failAfter / OutputBuffer::capacity + 1);
  }
}

}  // namespace
}  // namespace kestrivo

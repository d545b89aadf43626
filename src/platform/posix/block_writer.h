#pragma once
// A thread of its own that writes whole blocks of output to a sink, in the order they are
// handed over, while the run fills the next block.

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/block_hand_off.h"
#include "platform/platform.h"

namespace kestrivo {

class BlockWriter final : public BlockHandOff {
 public:
  // `blockCount` blocks of `blockSize` bytes go round, at least two, one filling while one
  // is written: the run's own first block and blockCount - 1 made here. The thread starts
  // here, with every signal blocked, so that signals reach the run's own thread and its
  // handlers there; std::system_error when the system will not start it.
  BlockWriter(ByteSink& sink, std::size_t blockSize, std::size_t blockCount);
  // Stops the thread; blocks not yet written by then are dropped (a run that ends well
  // has drained them first).
  ~BlockWriter() override;

  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  std::size_t blockSize() const override { return blockSize_; }
  char* handOver(char* block, std::size_t size) override;
  void drain() override;

 private:
  struct Filled {
    char* block;
    std::size_t size;
  };

  void writeBlocks();
  static void* writerThread(void* writer);
  [[noreturn]] void raiseFailure(std::unique_lock<std::mutex>& lock);

  ByteSink& sink_;
  const std::size_t blockSize_;
  std::unique_ptr<char[]> storage_;

  std::mutex mutex_;
  std::condition_variable toWrite_;  // the writer waits for a block or the end
  std::condition_variable written_;  // the run waits for an empty block or the drain
  std::vector<Filled> filled_;       // in order, oldest first
  std::vector<char*> empty_;
  bool writing_ = false;  // the writer holds a block outside the lock
  bool stop_ = false;
  bool writerWaits_ = false;    // on toWrite_
  bool runWaits_ = false;       // on written_
  std::size_t wakeAt_ = 1;      // free blocks that end the run's wait for one
  std::optional<int> failure_;  // errno of the failed write; nothing is written after it

  // Last: it starts once everything above is set up. A POSIX thread, not a std::thread,
  // which frees its start-up state on the new thread: that first free there made the C
  // library set up a heap of the thread's own, for a thread that never allocates.
  pthread_t thread_;
};

// A writer thread for standard output where it pays: none when the process may run on one
// processor only, where a second thread would just take turns with the first, and none
// when the system will not start one.
std::unique_ptr<BlockHandOff> startOutputWriter(ByteSink& standardOutput);

}  // namespace kestrivo

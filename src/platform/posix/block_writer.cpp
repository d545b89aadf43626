#include "platform/posix/block_writer.h"

#include <pthread.h>
#include <signal.h>

#include <cassert>
#include <system_error>

#include "platform/output_buffer.h"
#include "platform/posix/processors.h"

namespace kestrivo {

BlockWriter::BlockWriter(ByteSink& sink, std::size_t blockSize, std::size_t blockCount)
    : sink_(sink), blockSize_(blockSize), storage_(new char[blockSize * (blockCount - 1)]) {
  assert(blockCount >= 2);
  // The run holds one block, so at most blockCount - 1 are ever free at once.
  wakeAt_ = blockCount / 2;
  filled_.reserve(blockCount);
  empty_.reserve(blockCount);
  for (std::size_t i = 0; i + 1 < blockCount; ++i) empty_.push_back(storage_.get() + i * blockSize);
  // The new thread inherits the signal mask; the run's thread gets its own back at once.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const int started = ::pthread_create(&thread_, nullptr, &BlockWriter::writerThread, this);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started != 0) throw std::system_error(started, std::generic_category(), "writer thread");
}

void* BlockWriter::writerThread(void* writer) {
  static_cast<BlockWriter*>(writer)->writeBlocks();
  return nullptr;
}

BlockWriter::~BlockWriter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  toWrite_.notify_one();  // the writer may wait, or be about to
  ::pthread_join(thread_, nullptr);
}

char* BlockWriter::handOver(char* block, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (failure_.has_value()) raiseFailure(lock);
  filled_.push_back({block, size});
  if (writerWaits_) toWrite_.notify_one();
  if (empty_.empty()) {
    // Once every block is full, the run waits until half of them are free again, so
    // that it fills them in one go and wakes up once for several blocks.
    runWaits_ = true;
    written_.wait(lock, [this] { return empty_.size() >= wakeAt_ || failure_.has_value(); });
    runWaits_ = false;
  }
  if (failure_.has_value()) raiseFailure(lock);
  char* next = empty_.back();
  empty_.pop_back();
  return next;
}

void BlockWriter::drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  runWaits_ = true;
  written_.wait(lock, [this] { return (filled_.empty() && !writing_) || failure_.has_value(); });
  runWaits_ = false;
  if (failure_.has_value()) raiseFailure(lock);
}

void BlockWriter::raiseFailure(std::unique_lock<std::mutex>& lock) {
  const int failure = *failure_;
  lock.unlock();
  raiseWriteError(failure);
}

void BlockWriter::writeBlocks() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    writerWaits_ = true;
    toWrite_.wait(lock, [this] { return !filled_.empty() || stop_; });
    writerWaits_ = false;
    if (stop_) return;
    const Filled next = filled_.front();
    filled_.erase(filled_.begin());
    writing_ = true;
    lock.unlock();
    bool failed = false;
    int failure = 0;
    catchWriteError(
        [&] {
          sink_.write({next.block, next.size});
          return 0;
        },
        [&](const WriteError& error) {
          failed = true;
          failure = error.errorNumber();
          return 0;
        });
    lock.lock();
    writing_ = false;
    empty_.push_back(next.block);
    if (failed) failure_ = failure;
    // Waking costs a system call; a run that is busy filling its block needs none.
    if (runWaits_ && (empty_.size() >= wakeAt_ || failed || filled_.empty())) {
      written_.notify_one();
    }
    if (failed) return;  // nothing is written after a failure
  }
}

std::unique_ptr<BlockHandOff> startOutputWriter(ByteSink& standardOutput) {
  if (usableProcessors() < 2) return nullptr;
  // Three blocks: while the writer writes one, the run fills the next, and one more lets
  // either go on for a block when the other is late.
  try {
    return std::make_unique<BlockWriter>(standardOutput, OutputBuffer::blockSize, 3);
  } catch (const std::system_error&) {
    // No thread to be had (a limit on the process's threads or its address space): the
    // run writes its blocks itself, as on one processor.
    return nullptr;
  }
}

}  // namespace kestrivo

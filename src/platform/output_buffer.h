#pragma once
// Collects the bytes of a run and hands them to standard output in writes of a fixed
// size, so a run of any length costs a few system calls, never one per line.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/block_hand_off.h"
#include "platform/platform.h"

namespace kestrivo {

class OutputBuffer {
 public:
  // The size of every write but the last of a run.
  static constexpr std::size_t capacity = 64 * 1024;
  // The most that one claim may ask for.
  static constexpr std::size_t maxClaim = 512;

  // How far ahead of each claim the buffer asks for the cache line it will write soon.
  // A block handed to a writer thread comes back with its lines in the caches of that
  // thread's processor, which read them to write them, and the first store to each line
  // must take it back from there: where the two processors share no cache, that stalled
  // the run's stores for so long that the walk took three times as long. Asked for about
  // 80 report lines ahead, the lines are back by the time they are written.
  static constexpr std::size_t prefetchDistance = 2048;
  // The size of a cache line, or less: a hint per this many bytes misses none.
  static constexpr std::size_t cacheLine = 64;

  // The room of each block: capacity, maxClaim beyond it, and the lines asked for ahead
  // of the last claim, which thus stay within the block.
  static constexpr std::size_t blockSize = capacity + maxClaim + prefetchDistance;

  explicit OutputBuffer(ByteSink& sink);

  // Room for `size` bytes (at most maxClaim) at the end of the buffer, to be written in
  // place and then taken with commit(). The room is always there: the buffer keeps
  // maxClaim bytes beyond capacity, and commit() hands a full buffer on at once.
  char* claim(std::size_t size) {
    assert(size <= maxClaim);
    claimed_ = size;
    // Not one line more: ahead of the block's end lies the next block, the writer's.
    for (std::size_t ahead = 0; ahead < size; ahead += cacheLine) {
      prefetchForWriting(block_ + size_ + prefetchDistance + ahead);
    }
    return block_ + size_;
  }

  // Takes the first `size` bytes written to the room of the last claim.
  void commit(std::size_t size) {
    assert(size <= claimed_);
    claimed_ = 0;
    size_ += size;
    if (size_ >= capacity) handOnFullBuffer();
  }

  void append(std::string_view bytes) {
    if (bytes.size() > maxClaim) {
      appendLong(bytes);
      return;
    }
    std::memcpy(claim(bytes.size()), bytes.data(), bytes.size());
    commit(bytes.size());
  }

  // Hands every buffered byte to the sink; a WriteError from the sink passes through.
  // With a writer thread, it waits until that thread has written every byte.
  void flush();

  // From now on, full blocks go to `writer`, whose blocks have room for blockSize bytes,
  // to be written on its thread while the next block fills, the buffer's own among them.
  void handBlocksTo(BlockHandOff& writer);
  // Back to writing in the run's own thread, before the writer goes away. Bytes not yet
  // handed over are dropped: the run ends here, after a flush or a failed write.
  void stopHandingBlocks();

 private:
  // A hint, which changes nothing the program does: the processor may fetch the cache
  // line at `address` for writing now, in place of at the first store to it.
  static void prefetchForWriting(const char* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address, 1);
#else
    static_cast<void>(address);
#endif
  }

  void appendLong(std::string_view bytes);
  void handOnFullBuffer();

  ByteSink& sink_;
  std::unique_ptr<char[]> bytes_;
  char* block_;  // where the bytes are collected: bytes_, or a block of the writer
  BlockHandOff* writer_ = nullptr;
  std::size_t size_ = 0;  // below capacity between calls
  std::size_t claimed_ = 0;
};

}  // namespace kestrivo

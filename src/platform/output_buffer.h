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

  // The room of each block: capacity, and maxClaim beyond it.
  static constexpr std::size_t blockSize = capacity + maxClaim;

  explicit OutputBuffer(ByteSink& sink);

  // Room for `size` bytes (at most maxClaim) at the end of the buffer, to be written in
  // place and then taken with commit(). The room is always there: the buffer keeps
  // maxClaim bytes beyond capacity, and commit() hands a full buffer on at once.
  char* claim(std::size_t size) {
    assert(size <= maxClaim);
    claimed_ = size;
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

#pragma once
// Collects the bytes of a run and hands them to standard output in writes of a fixed
// size, so a run of any length costs a few system calls, never one per line.

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace kestrivo {

class OutputBuffer {
 public:
  // The size of every write but the last of a run.
  static constexpr std::size_t capacity = 64 * 1024;
  // The most that one claim may ask for.
  static constexpr std::size_t maxClaim = 512;

  explicit OutputBuffer(ByteSink& sink);

  // Room for `size` bytes (at most maxClaim) at the end of the buffer, to be written in
  // place and then taken with commit(). The room is always there: the buffer keeps
  // maxClaim bytes beyond capacity, and commit() hands a full buffer on at once.
  char* claim(std::size_t size) {
    assert(size <= maxClaim);
    claimed_ = size;
    return bytes_.get() + size_;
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
  void flush();

 private:
  void appendLong(std::string_view bytes);
  void handOnFullBuffer();

  ByteSink& sink_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;  // below capacity between calls
  std::size_t claimed_ = 0;
};

}  // namespace kestrivo

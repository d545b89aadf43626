#pragma once
// Collects the bytes of a run and hands them to standard output in large writes, so a run
// of any length costs a few system calls, never one per line.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace kestrivo {

class OutputBuffer {
 public:
  static constexpr std::size_t capacity = 64 * 1024;

  explicit OutputBuffer(ByteSink& sink);

  void append(std::string_view bytes) {
    if (bytes.size() > capacity - size_) {
      appendSlow(bytes);
      return;
    }
    std::memcpy(bytes_.get() + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

  // Hands every buffered byte to the sink; a WriteError from the sink passes through.
  void flush();

 private:
  void appendSlow(std::string_view bytes);

  ByteSink& sink_;
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace kestrivo

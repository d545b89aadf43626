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

  // Bytes made in place by `make`, which writes at most MaxSize of them to the pointer it
  // is handed and returns how many it wrote. Made straight into the buffer when they fit,
  // so a report line is never copied on its way; otherwise made aside and appended, so
  // that only full buffers are handed on, as with append().
  template <std::size_t MaxSize, class Make>
  void appendInPlace(Make make) {
    if (MaxSize <= capacity - size_) {
      size_ += make(bytes_.get() + size_);
      return;
    }
    char aside[MaxSize];
    append({aside, make(aside)});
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

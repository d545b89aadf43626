#include "platform/output_buffer.h"

#include <algorithm>

namespace kestrivo {

OutputBuffer::OutputBuffer(ByteSink& sink) : sink_(sink), bytes_(new char[capacity + maxClaim]) {}

void OutputBuffer::appendLong(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), maxClaim);
    std::memcpy(claim(size), bytes.data(), size);
    commit(size);
    bytes.remove_prefix(size);
  }
}

void OutputBuffer::flush() {
  if (size_ == 0) return;
  const std::size_t pending = size_;
  size_ = 0;  // dropped even if the write fails: a failed run writes nothing more
  sink_.write({bytes_.get(), pending});
}

void OutputBuffer::handOnFullBuffer() {
  const std::size_t beyond = size_ - capacity;
  size_ = 0;  // as in flush(), nothing is kept when the write fails
  sink_.write({bytes_.get(), capacity});
  std::memmove(bytes_.get(), bytes_.get() + capacity, beyond);
  size_ = beyond;
}

}  // namespace kestrivo

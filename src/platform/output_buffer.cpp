#include "platform/output_buffer.h"

namespace kestrivo {

OutputBuffer::OutputBuffer(ByteSink& sink) : sink_(sink), bytes_(new char[capacity]) {}

void OutputBuffer::flush() {
  if (size_ == 0) return;
  const std::size_t pending = size_;
  size_ = 0;  // dropped even if the write fails: a failed run writes nothing more
  sink_.write({bytes_.get(), pending});
}

void OutputBuffer::appendSlow(std::string_view bytes) {
  while (!bytes.empty()) {
    if (size_ == capacity) flush();
    const std::size_t room = capacity - size_;
    const std::size_t taken = bytes.size() < room ? bytes.size() : room;
    std::memcpy(bytes_.get() + size_, bytes.data(), taken);
    size_ += taken;
    bytes.remove_prefix(taken);
  }
}

}  // namespace kestrivo

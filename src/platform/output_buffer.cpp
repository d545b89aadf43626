#include "platform/output_buffer.h"

#include <algorithm>

namespace kestrivo {

OutputBuffer::OutputBuffer(ByteSink& sink)
    : sink_(sink), bytes_(new char[blockSize]), block_(bytes_.get()) {}

void OutputBuffer::appendLong(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = std::min(bytes.size(), maxClaim);
    std::memcpy(claim(size), bytes.data(), size);
    commit(size);
    bytes.remove_prefix(size);
  }
}

void OutputBuffer::flush() {
  const std::size_t pending = size_;
  size_ = 0;  // dropped even if the write fails: a failed run writes nothing more
  if (writer_ != nullptr) {
    if (pending != 0) block_ = writer_->handOver(block_, pending);
    writer_->drain();
    return;
  }
  if (pending != 0) sink_.write({block_, pending});
}

void OutputBuffer::handOnFullBuffer() {
  const std::size_t beyond = size_ - capacity;
  size_ = 0;  // as in flush(), nothing is kept when the write fails
  if (writer_ != nullptr) {
    // The writer reads only the first capacity bytes of the block it was handed, so
    // the bytes beyond them can still be taken from it.
    char* const full = block_;
    block_ = writer_->handOver(full, capacity);
    // The claims ask for lines from prefetchDistance bytes on: the first ones of the new
    // block are asked for here.
    for (std::size_t ahead = 0; ahead < prefetchDistance; ahead += cacheLine) {
      prefetchForWriting(block_ + ahead);
    }
    std::memcpy(block_, full + capacity, beyond);
  } else {
    sink_.write({block_, capacity});
    std::memmove(block_, block_ + capacity, beyond);
  }
  size_ = beyond;
}

void OutputBuffer::handBlocksTo(BlockHandOff& writer) {
  assert(writer.blockSize() >= blockSize);
  // The buffer's own block is the first to be handed over; it goes round with the others.
  writer_ = &writer;
}

void OutputBuffer::stopHandingBlocks() {
  writer_ = nullptr;
  block_ = bytes_.get();
  size_ = 0;
  claimed_ = 0;
}

}  // namespace kestrivo

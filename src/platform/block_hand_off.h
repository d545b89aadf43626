#pragma once
// Where a long redirected report can leave its writing to a second thread: the run fills a
// block of output, hands the whole block over and goes on filling the next one, while the
// block handed over is written. Only the bytes are handed on; the run itself stays one
// pass on one thread.

#include <cstddef>
#include <functional>
#include <memory>

namespace kestrivo {

class BlockHandOff {
 public:
  virtual ~BlockHandOff() = default;

  // Every block has room for this many bytes.
  virtual std::size_t blockSize() const = 0;

  // Takes the first `size` bytes of `block` to be written after those handed over before,
  // and gives back an empty block; waits, without spinning, while every block is still to
  // be written. The run's first block is its own, which then goes round with the others
  // (so it must outlive the hand-off); every later one is the block handed out last. Once
  // a write has failed, nothing more is written: this raises that failure, as
  // ByteSink::write would have, and the block stays unwritten.
  virtual char* handOver(char* block, std::size_t size) = 0;

  // Waits until every block handed over is written; raises a failure of any of them.
  virtual void drain() = 0;
};

// Starts a writer for standard output when a run asks for one; gives none where the
// machine has no use for a second thread.
using BlockHandOffStarter = std::function<std::unique_ptr<BlockHandOff>()>;

}  // namespace kestrivo

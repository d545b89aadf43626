#pragma once
// A short text held in place, so that making a report line allocates nothing.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kestrivo {

template <std::size_t Capacity>
class BoundedText {
 public:
  constexpr BoundedText() = default;
  // Only the characters in use are copied; the free room is never read.
  BoundedText(const BoundedText& other) : size_(other.size_) {
    std::copy_n(other.bytes_, size_, bytes_);
  }
  BoundedText& operator=(const BoundedText& other) {
    size_ = other.size_;
    std::copy_n(other.bytes_, size_, bytes_);
    return *this;
  }

  // Appending never writes past the capacity: whatever does not fit is left off. The
  // texts of this tool are sized so that this does not happen.
  void append(std::string_view text) {
    const std::size_t count = std::min(text.size(), Capacity - size_);
    std::copy_n(text.data(), count, bytes_ + size_);
    size_ += count;
  }
  void append(char c) {
    if (size_ < Capacity) bytes_[size_++] = c;
  }

  // Lets `fill` write straight into the free room: it gets a pointer to at least
  // `maxCount` free characters and returns how many it wrote. Nothing is written when
  // that much room is not left.
  template <class Fill>
  void appendFilled(std::size_t maxCount, Fill fill) {
    if (maxCount <= Capacity - size_) size_ += fill(bytes_ + size_);
  }

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: a text is its view

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.view() == b; }

 private:
  // Left uninitialised on purpose: a field text has room for 500 characters and is made
  // millions of times, and only the first size_ of them are ever written or read.
  char bytes_[Capacity];
  std::size_t size_ = 0;
};

}  // namespace kestrivo

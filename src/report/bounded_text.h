#pragma once
// A short text held in place, so that making a report line allocates nothing.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestrivo {

template <std::size_t Capacity>
class BoundedText {
 public:
  constexpr BoundedText() = default;

  void append(std::string_view text) {
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
  }
  void append(char c) { bytes_[size_++] = c; }

  std::size_t size() const { return size_; }
  std::string_view view() const { return {bytes_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: a text is its view

  friend bool operator==(const BoundedText& a, std::string_view b) { return a.view() == b; }

 private:
  char bytes_[Capacity] = {};
  std::size_t size_ = 0;
};

}  // namespace kestrivo

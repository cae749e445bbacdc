#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace demo {

// Text put together while the program is compiled, in a fixed array of at
// most N characters, for the messages and lines that are made from the
// makers' table. Too long a text does not compile.
template <std::size_t N>
class FixedText {
 public:
  constexpr FixedText& operator+=(std::string_view piece) {
    for (const char c : piece) push(c);
    return *this;
  }
  constexpr void push(char c) {
    if (size_ == N) throw std::length_error("the text is longer than its fixed size");
    bytes_[size_++] = c;
  }
  [[nodiscard]] constexpr std::size_t size() const { return size_; }
  [[nodiscard]] constexpr std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  std::array<char, N> bytes_{};
  std::size_t size_ = 0;
};

constexpr char to_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace demo

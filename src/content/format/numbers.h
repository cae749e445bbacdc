#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace content {

// 54834 as "54,834", for messages.
inline std::string with_commas(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// "1 value is" or "3 values are": a count with the words that agree with it.
inline std::string count_of(std::size_t n, std::string_view one, std::string_view many) {
  return with_commas(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace content

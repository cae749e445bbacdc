#pragma once

#include <span>
#include <string>

namespace content {

// "a", "a and b", "a, b and c": items named in a message.
inline std::string listed(std::span<const std::string> items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

}  // namespace content

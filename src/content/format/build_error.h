#pragma once

#include <stdexcept>
#include <string>

// The data file builder's code lives in namespace content.
namespace content {

// A block that cannot be built or placed; the message names the block and
// the sizes involved.
class BuildError : public std::runtime_error {
 public:
  explicit BuildError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace content

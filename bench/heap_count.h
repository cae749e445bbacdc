#pragma once

#include <cstddef>

namespace bench {

// How many heap allocations the program has made so far: the benchmarks
// replace operator new to count them.
[[nodiscard]] std::size_t heap_allocations();

}  // namespace bench

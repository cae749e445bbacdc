#pragma once

namespace hosts {

// The cores this process may run on (its CPU affinity, which taskset
// narrows), or the machine's when the affinity cannot be read.
[[nodiscard]] unsigned usable_cores();

}  // namespace hosts

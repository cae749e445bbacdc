#pragma once

#include <cstdint>
#include <limits>

namespace machine {

// Emulated time in nanoseconds since the machine was switched on. It moves
// only by the fixed costs of port accesses and service calls and by waits, so
// the same program and the same input give the same timeline on every host.
using EmuTime = std::int64_t;

inline constexpr EmuTime kNever = std::numeric_limits<EmuTime>::max();
inline constexpr EmuTime kMicrosecond = 1'000;
inline constexpr EmuTime kMillisecond = 1'000'000;
inline constexpr EmuTime kSecond = 1'000'000'000;

// What one access costs. An ISA port read or write takes about a
// microsecond; a BIOS or DOS service call, with its INT and IRET, a few.
inline constexpr EmuTime kPortAccessCost = 1 * kMicrosecond;
inline constexpr EmuTime kServiceCallCost = 5 * kMicrosecond;
// One memory read of a busy-delay loop.
inline constexpr EmuTime kMemoryReadCost = 100;

}  // namespace machine

#pragma once

#include <array>
#include <cstdint>

namespace demo {

// The output rates that rate_index chooses from, and the numerator that
// turns a MOD period into an 8.8 step at each of them (3,645,000 x 256 /
// rate; the 8000 Hz entry is 116,608).
inline constexpr std::array<std::uint16_t, 7> kRateTable{8000, 10000, 12000, 14000, 16000, 18000, 22000};
inline constexpr std::array<std::uint32_t, 7> kStepNumeratorTable{116'608, 93'312, 77'760, 66'651,
                                                                  58'320,  51'840, 42'414};

// Row durations in 1/10,000 s for the set-speed values 0-31: 336 + 164 x
// speed up to 15, the default 1320 from 16 on.
inline constexpr std::array<std::uint16_t, 32> kSpeedTable = [] {
  std::array<std::uint16_t, 32> table{};
  for (std::size_t speed = 0; speed < table.size(); ++speed) {
    table[speed] = static_cast<std::uint16_t>(speed < 16 ? 336 + 164 * speed : 1320);
  }
  return table;
}();

inline constexpr std::uint16_t kDefaultSpeed = 6;
// A slide tick lasts 35 ms at every rate.
inline constexpr std::uint32_t kTickDuration = 350;

// A row duration from kSpeedTable in output samples at `rate`.
[[nodiscard]] constexpr std::uint16_t row_length_at(std::uint16_t duration, std::uint16_t rate) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(duration) * rate / 10000u);
}

}  // namespace demo

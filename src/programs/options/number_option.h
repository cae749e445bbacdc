#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace programs {

// The one parser of every number option of every program: decimal digits
// only (no sign, blank, base prefix or exponent), within least..most. On a
// fault, nothing, with `error` as "OPTION needs a whole number from LEAST to
// MOST, not 'TEXT'".
[[nodiscard]] std::optional<std::uint64_t> parse_whole_number(std::string_view option, std::string_view text,
                                                              std::uint64_t least, std::uint64_t most,
                                                              std::string& error);

// A number of seconds or the like: digits with at most one decimal point
// ("90", "2.5"), within least..most; no sign, exponent, nan or inf.
[[nodiscard]] std::optional<double> parse_decimal(std::string_view option, std::string_view text,
                                                  double least, double most, std::string& error);

}  // namespace programs

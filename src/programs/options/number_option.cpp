/*
 * Turns the text after an option into a number, or into one message that names the option, its
 * bounds and the text. Both parsers check the characters first, then convert with std::from_chars,
 * then compare with the bounds; a failure at any of the three gives the same message. `error` is
 * touched only on failure.
 */
#include "options/number_option.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace programs {

namespace {

bool all_digits(std::string_view text) {
  // The cast matters: std::isdigit is undefined for a negative char, which a byte above 0x7F may
  // be.
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

std::string shown(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

std::optional<std::uint64_t> parse_whole_number(std::string_view option, std::string_view text,
                                                std::uint64_t least, std::uint64_t most, std::string& error) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // A number too large for 64 bits is reported by from_chars in `ec`, so it is refused, not
  // wrapped.
  const bool read = all_digits(text) && std::from_chars(text.data(), end, value).ec == std::errc();
  if (read && value >= least && value <= most) return value;
  error = std::string(option) + " needs a whole number from " + std::to_string(least) + " to " +
          std::to_string(most) + ", not '" + std::string(text) + "'";
  return std::nullopt;
}

std::optional<double> parse_decimal(std::string_view option, std::string_view text, double least, double most,
                                    std::string& error) {
  const auto point = text.find('.');
  // Both sides of the first point need digits: "2.5" passes, while ".5", "5." and "1.2.3" fail.
  const bool shaped = point == std::string_view::npos
                          ? all_digits(text)
                          : all_digits(text.substr(0, point)) && all_digits(text.substr(point + 1));
  double value = 0;
  const bool read =
      shaped && std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc();
  if (read && value >= least && value <= most) return value;
  error = std::string(option) + " needs a number from " + shown(least) + " to " + shown(most) + ", not '" +
          std::string(text) + "'";
  return std::nullopt;
}

}  // namespace programs

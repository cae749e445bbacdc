#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hosts {

// The keys that a headless run types, in order. A plain key is typed when
// the program next asks the keyboard for a key (by a wait or a poll) with
// the buffer empty; a key written name@N is typed at the start of retrace N,
// or at once if that retrace has passed when the keys before it are done.
struct ScriptKey {
  std::uint16_t code = 0;
  std::optional<std::uint64_t> at_retrace;
};

struct KeyScript {
  std::vector<ScriptKey> keys;
};

// Parses keys separated by blanks, each a printable character or one of
// space enter esc tab backspace f1..f12 up down left right, with an
// optional @N. On a malformed script, returns nothing and says why in `error`.
[[nodiscard]] std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error);

}  // namespace hosts

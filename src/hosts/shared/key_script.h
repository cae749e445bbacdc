#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/sound_blaster.h"

namespace hosts {

// The keys that a headless run types, in order. A plain key is typed when
// the program next asks the keyboard for a key (by a wait or a poll) with
// the buffer empty; a key written name@N is typed at the start of retrace N,
// or at once if that retrace has passed when the keys before it are done.
struct ScriptKey {
  std::uint16_t code = 0;
  std::optional<std::uint64_t> at_retrace;

  friend bool operator==(const ScriptKey&, const ScriptKey&) = default;
};

// A script may also say what the run it came from had: its sound card, and
// the retrace at which it was stopped from outside (a closed window). The
// command line's own --card and --frames take precedence.
struct KeyScript {
  std::vector<ScriptKey> keys;
  std::optional<machine::SoundCardKind> card;
  std::optional<std::uint64_t> frames;

  friend bool operator==(const KeyScript&, const KeyScript&) = default;
};

// Where and why a script could not be read; `line` counts from 1.
struct KeyScriptError {
  std::size_t line = 0;
  std::string reason;
};

// Parses a script: tokens separated by blanks, tabs and line ends. A key is
// a printable character, one of space enter esc tab backspace f1..f12 up
// down left right, or any key code as 0x and four hex digits (scan code,
// then character), each with an optional @N. card=KIND (present, absent,
// zeros, slow) and frames=N describe the run. A line that begins with # and
// a blank (or that is # alone) is a comment; the # key itself is written #@N
// or 0x0423 there. On a malformed script, returns nothing and says why.
[[nodiscard]] std::optional<KeyScript> parse_key_script(std::string_view text, KeyScriptError& error);

// The same, for a one-line script given on a command line: the reason alone.
[[nodiscard]] std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error);

// The script as text that parse_key_script reads back as the same script:
// `comment` first (each of its lines behind "# "), then the run's card and
// frames, then the keys, several to a line.
[[nodiscard]] std::string format_key_script(const KeyScript& script, std::string_view comment = {});

// A key as a script names it: its character or name where it has one that
// gives exactly this code, otherwise 0x and its code in four hex digits.
[[nodiscard]] std::string key_name(std::uint16_t code);

[[nodiscard]] std::string_view card_name(machine::SoundCardKind card);
[[nodiscard]] std::optional<machine::SoundCardKind> card_from_name(std::string_view name);

}  // namespace hosts

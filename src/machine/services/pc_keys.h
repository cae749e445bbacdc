#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Key codes as the BIOS stores them: the keyboard's scan code in the high
// byte, the character in the low byte (0 for function keys, E0h for the grey
// keys of an enhanced keyboard), for a US layout.
namespace machine::pc_keys {

inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kEscape = 0x011B;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kShiftTab = 0x0F00;
inline constexpr std::uint16_t kSpace = 0x3920;
inline constexpr std::uint16_t kUp = 0x48E0;
inline constexpr std::uint16_t kDown = 0x50E0;
inline constexpr std::uint16_t kLeft = 0x4BE0;
inline constexpr std::uint16_t kRight = 0x4DE0;
inline constexpr std::uint16_t kKeypadEnter = 0xE00D;

// F1-F12 (n = 1..12), plain.
[[nodiscard]] std::uint16_t function_key(int n);

// A printable ASCII character as typed on a US keyboard (with Shift where the
// character needs it); nothing for characters that no key gives.
[[nodiscard]] std::optional<std::uint16_t> from_character(char c);

// The scan code of the key that carries a letter, digit or punctuation mark.
[[nodiscard]] std::optional<std::uint8_t> scan_code_of(char c);

// A key as named in a key script: one printable character, or one of space,
// enter, esc, tab, backspace, f1-f12, up, down, left, right.
[[nodiscard]] std::optional<std::uint16_t> from_name(std::string_view name);

}  // namespace machine::pc_keys

#pragma once

#include <cstdint>
#include <optional>

// The PC key codes of a US keyboard's keys under their modifiers, for hosts
// that name the pressed key in their own way (SDL's key symbols, the
// browser's key events): they say which key it is, this says what the BIOS
// gets for it.
namespace machine::pc_key_map {

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// Keys that type no character of their own, or whose code does not depend on
// the layout.
enum class FixedKey : std::uint8_t {
  enter,
  keypad_enter,
  escape,
  backspace,
  space,
  tab,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
};

enum class KeypadKey : std::uint8_t {
  k7,
  k8,
  k9,
  k4,
  k5,
  k6,
  k1,
  k2,
  k3,
  k0,
  point,
  minus,
  plus,
  multiply,
  divide,
};

// A letter key, named by its lower-case letter: Shift and Caps Lock choose
// the case, Ctrl gives the control character, Alt the scan code alone.
[[nodiscard]] std::optional<std::uint16_t> letter(char lower, Modifiers m);

// A digit or punctuation key, named by its unshifted mark; Shift gives the
// mark above it. With Ctrl or Alt such keys give nothing.
[[nodiscard]] std::optional<std::uint16_t> mark(char plain, Modifiers m);

// F1-F12 (n = 1..12) with Shift, Ctrl or Alt.
[[nodiscard]] std::uint16_t function_key(int n, Modifiers m);

[[nodiscard]] std::uint16_t fixed_key(FixedKey key, Modifiers m);

// Digits and point with Num Lock (Shift inverts it), otherwise the cursor
// keys of the original keyboard; the operators always type.
[[nodiscard]] std::optional<std::uint16_t> keypad_key(KeypadKey key, Modifiers m);

}  // namespace machine::pc_key_map

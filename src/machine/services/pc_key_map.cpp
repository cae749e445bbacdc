/*
 * Turns a key and its modifiers into the 16-bit code the BIOS would store. Letters and marks
 * settle which character is meant and leave the packing to pc_keys, while the Ctrl, Alt, modified
 * function key and keypad codes are packed here. Nothing is kept between calls; the fixed and
 * keypad tables are indexed directly by their enums, so table and enum must change together.
 */
#include "services/pc_key_map.h"

#include <array>
#include <string_view>

#include "services/pc_keys.h"

namespace machine::pc_key_map {

namespace {

std::uint16_t code_of(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

// The US keyboard's digits and punctuation, plain and with Shift.
constexpr std::string_view kPlainMarks = "1234567890-=[];'`\\,./";
// Matches kPlainMarks position for position: mark() finds the index in one and reads the other.
constexpr std::string_view kShiftedMarks = "!@#$%^&*()_+{}:\"~|<>?";

constexpr std::uint8_t kGrey = 0xE0;

// In the order of FixedKey.
constexpr std::array<std::uint16_t, 16> kFixedCodes = {
    machine::pc_keys::kEnter,  machine::pc_keys::kKeypadEnter,
    machine::pc_keys::kEscape, machine::pc_keys::kBackspace,
    machine::pc_keys::kSpace,  machine::pc_keys::kTab,
    machine::pc_keys::kUp,     machine::pc_keys::kDown,
    machine::pc_keys::kLeft,   machine::pc_keys::kRight,
    0x47 << 8 | kGrey,         0x4F << 8 | kGrey,
    0x49 << 8 | kGrey,         0x51 << 8 | kGrey,
    0x52 << 8 | kGrey,         0x53 << 8 | kGrey,
};

struct KeypadCap {
  std::uint8_t scan;
  char character;
  bool locked_by_num_lock;
};

// In the order of KeypadKey.
constexpr std::array<KeypadCap, 15> kKeypadCaps = {{
    {0x47, '7', true},
    {0x48, '8', true},
    {0x49, '9', true},
    {0x4B, '4', true},
    {0x4C, '5', true},
    {0x4D, '6', true},
    {0x4F, '1', true},
    {0x50, '2', true},
    {0x51, '3', true},
    {0x52, '0', true},
    {0x53, '.', true},
    {0x4A, '-', false},
    {0x4E, '+', false},
    {0x37, '*', false},
    {kGrey, '/', false},  // the enhanced keyboard's own key
}};

}  // namespace

std::optional<std::uint16_t> letter(char lower, Modifiers m) {
  if (lower < 'a' || lower > 'z') return std::nullopt;
  // The key table holds every letter from a to z, so after the range check there is a value to
  // take.
  const auto scan = *machine::pc_keys::scan_code_of(lower);
  // Alt is tested first, so it wins over Ctrl.
  if (m.alt) return code_of(scan, 0);
  // For 'c' this is 2 + 1 = 3, hence 2E03h.
  if (m.ctrl) return code_of(scan, static_cast<std::uint8_t>(lower - 'a' + 1));
  // Shift and Caps Lock together cancel out.
  const bool upper = m.shift != m.caps_lock;
  return machine::pc_keys::from_character(upper ? static_cast<char>(lower - 'a' + 'A') : lower);
}

std::optional<std::uint16_t> mark(char plain, Modifiers m) {
  const std::size_t at = kPlainMarks.find(plain);
  if (at == std::string_view::npos || m.ctrl || m.alt) return std::nullopt;
  return machine::pc_keys::from_character(m.shift ? kShiftedMarks[at] : plain);
}

// F1-F10 with Shift, Ctrl or Alt have codes of their own from 54h, 5Eh and
// 68h; F11 and F12 from 87h, 89h and 8Bh.
std::uint16_t function_key(int n, Modifiers m) {
  if (!m.shift && !m.ctrl && !m.alt) return machine::pc_keys::function_key(n);
  // Alt outranks Ctrl, and Ctrl outranks Shift. Ctrl+F3 gives 54h + 10 + 2 = 60h; Alt+F12 gives
  // 87h + 4 + 1 = 8Ch.
  const int group = m.alt ? 2 : m.ctrl ? 1 : 0;
  const int scan = n <= 10 ? 0x54 + 10 * group + (n - 1) : 0x87 + 2 * group + (n - 11);
  return code_of(static_cast<std::uint8_t>(scan), 0);
}

std::uint16_t fixed_key(FixedKey key, Modifiers m) {
  // Only Tab heeds a modifier here, and only Shift.
  if (key == FixedKey::tab && m.shift) return machine::pc_keys::kShiftTab;
  return kFixedCodes[static_cast<std::size_t>(key)];
}

std::optional<std::uint16_t> keypad_key(KeypadKey key, Modifiers m) {
  const KeypadCap& cap = kKeypadCaps[static_cast<std::size_t>(key)];
  // The 7 key gives 4737h when just one of Num Lock and Shift is on, and 4700h when both or
  // neither are.
  if (!cap.locked_by_num_lock || m.num_lock != m.shift) {
    return code_of(cap.scan, static_cast<std::uint8_t>(cap.character));
  }
  if (key == KeypadKey::k5) return std::nullopt;  // no cursor key under the 5
  return code_of(cap.scan, 0);
}

}  // namespace machine::pc_key_map

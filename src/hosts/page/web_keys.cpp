#include "page/web_keys.h"

#include <array>
#include <charconv>
#include <optional>

#include "services/pc_key_map.h"
#include "services/pc_keys.h"

namespace hosts::web_keys {

namespace {

using machine::pc_key_map::FixedKey;
using machine::pc_key_map::KeypadKey;
using machine::pc_key_map::Modifiers;

struct FixedCode {
  std::string_view code;
  FixedKey key;
};

constexpr std::array<FixedCode, 16> kFixedCodes = {{
    {"Enter", FixedKey::enter},
    {"NumpadEnter", FixedKey::keypad_enter},
    {"Escape", FixedKey::escape},
    {"Backspace", FixedKey::backspace},
    {"Space", FixedKey::space},
    {"Tab", FixedKey::tab},
    {"ArrowUp", FixedKey::up},
    {"ArrowDown", FixedKey::down},
    {"ArrowLeft", FixedKey::left},
    {"ArrowRight", FixedKey::right},
    {"Home", FixedKey::home},
    {"End", FixedKey::end},
    {"PageUp", FixedKey::page_up},
    {"PageDown", FixedKey::page_down},
    {"Insert", FixedKey::insert},
    {"Delete", FixedKey::del},
}};

struct KeypadCode {
  std::string_view code;
  KeypadKey key;
};

constexpr std::array<KeypadCode, 15> kKeypadCodes = {{
    {"Numpad7", KeypadKey::k7},
    {"Numpad8", KeypadKey::k8},
    {"Numpad9", KeypadKey::k9},
    {"Numpad4", KeypadKey::k4},
    {"Numpad5", KeypadKey::k5},
    {"Numpad6", KeypadKey::k6},
    {"Numpad1", KeypadKey::k1},
    {"Numpad2", KeypadKey::k2},
    {"Numpad3", KeypadKey::k3},
    {"Numpad0", KeypadKey::k0},
    {"NumpadDecimal", KeypadKey::point},
    {"NumpadSubtract", KeypadKey::minus},
    {"NumpadAdd", KeypadKey::plus},
    {"NumpadMultiply", KeypadKey::multiply},
    {"NumpadDivide", KeypadKey::divide},
}};

Modifiers modifiers_of(std::uint8_t bits) {
  return {(bits & kShift) != 0, (bits & kCtrl) != 0, (bits & kAlt) != 0, (bits & kCapsLock) != 0, false};
}

Result to_demo(std::optional<std::uint16_t> code) {
  if (!code) return {};
  return {Action::demo, *code};
}

// "F1" to "F12"; 0 for anything else.
int function_key_number(std::string_view code) {
  if (code.size() < 2 || code[0] != 'F') return 0;
  int n = 0;
  const auto [end, error] = std::from_chars(code.data() + 1, code.data() + code.size(), n);
  if (error != std::errc() || end != code.data() + code.size() || n < 1 || n > 12) return 0;
  return n;
}

std::optional<Result> fixed_or_keypad(std::string_view key, std::string_view code, Modifiers m) {
  for (const FixedCode& fixed : kFixedCodes) {
    if (fixed.code != code) continue;
    const bool enter = fixed.key == FixedKey::enter || fixed.key == FixedKey::keypad_enter;
    if (enter && m.alt) return Result{Action::fullscreen, 0};
    return Result{Action::demo, machine::pc_key_map::fixed_key(fixed.key, m)};
  }
  for (const KeypadCode& pad : kKeypadCodes) {
    if (pad.code != code) continue;
    // The browser has already applied Num Lock: a keypad key that types a
    // character had it on (or Shift with it off).
    const bool types = key.size() == 1;
    m.num_lock = types != m.shift;
    return to_demo(machine::pc_key_map::keypad_key(pad.key, m));
  }
  return std::nullopt;
}

// A letter, digit or mark that the layout typed. The browser has already
// chosen the case by Shift and Caps Lock.
Result character(char c, Modifiers m) {
  if (c >= 'A' && c <= 'Z') {
    return to_demo(
        machine::pc_key_map::letter(static_cast<char>(c - 'A' + 'a'), {true, m.ctrl, m.alt, false, false}));
  }
  if (c >= 'a' && c <= 'z')
    return to_demo(machine::pc_key_map::letter(c, {false, m.ctrl, m.alt, false, false}));
  if (m.ctrl || m.alt) return {};
  return to_demo(machine::pc_keys::from_character(c));
}

// With Ctrl or Alt some layouts type another character or none; the letter
// keys still give their PC codes by their place.
Result letter_by_place(std::string_view code, Modifiers m) {
  if (code.size() != 4 || code.substr(0, 3) != "Key") return {};
  const char upper = code[3];
  if (upper < 'A' || upper > 'Z') return {};
  return to_demo(machine::pc_key_map::letter(static_cast<char>(upper - 'A' + 'a'), m));
}

}  // namespace

Result for_key_event(std::string_view key, std::string_view code, std::uint8_t modifiers) {
  if ((modifiers & kMeta) != 0) return {};
  const Modifiers m = modifiers_of(modifiers);
  if (const int n = function_key_number(code)) {
    if (n == 11) return {};  // the browser's own full screen
    return {Action::demo, machine::pc_key_map::function_key(n, m)};
  }
  if (const auto result = fixed_or_keypad(key, code, m)) return *result;
  const bool printable = key.size() == 1 && key[0] > ' ' && key[0] < 0x7F;
  if (printable) {
    const Result typed = character(key[0], m);
    if (typed.action == Action::demo || !(m.ctrl || m.alt)) return typed;
  }
  if (m.ctrl || m.alt) return letter_by_place(code, m);
  return {};
}

}  // namespace hosts::web_keys

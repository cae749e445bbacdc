#include "platform/sdl/sdl_keys.h"

#include <array>
#include <string_view>

#include "platform/pc_keys.h"

namespace emu::sdl_keys {

namespace {

struct Modifiers {
  bool shift;
  bool ctrl;
  bool alt;
  bool caps_lock;
  bool num_lock;
};

Modifiers modifiers_of(const SDL_Keysym& key) {
  return {(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0,
          (key.mod & KMOD_CAPS) != 0, (key.mod & KMOD_NUM) != 0};
}

std::uint16_t code_of(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

// The US keyboard's digits and punctuation, plain and with Shift.
constexpr std::string_view kPlainMarks = "1234567890-=[];'`\\,./";
constexpr std::string_view kShiftedMarks = "!@#$%^&*()_+{}:\"~|<>?";

std::optional<std::uint16_t> letter(char c, Modifiers m) {
  const auto scan = *pc_keys::scan_code_of(c);
  if (m.alt) return code_of(scan, 0);
  if (m.ctrl) return code_of(scan, static_cast<std::uint8_t>(c - 'a' + 1));
  const bool upper = m.shift != m.caps_lock;
  return pc_keys::from_character(upper ? static_cast<char>(c - 'a' + 'A') : c);
}

std::optional<std::uint16_t> mark(char c, Modifiers m) {
  const std::size_t at = kPlainMarks.find(c);
  if (at == std::string_view::npos || m.ctrl || m.alt) return std::nullopt;
  return pc_keys::from_character(m.shift ? kShiftedMarks[at] : c);
}

// F1-F10 with Shift, Ctrl or Alt have codes of their own from 54h, 5Eh and
// 68h; F11 and F12 from 87h, 89h and 8Bh.
std::uint16_t function_key(int n, Modifiers m) {
  if (!m.shift && !m.ctrl && !m.alt) return pc_keys::function_key(n);
  const int group = m.alt ? 2 : m.ctrl ? 1 : 0;
  const int scan = n <= 10 ? 0x54 + 10 * group + (n - 1) : 0x87 + 2 * group + (n - 11);
  return code_of(static_cast<std::uint8_t>(scan), 0);
}

struct FixedKey {
  SDL_Keycode sym;
  std::uint16_t code;
};

constexpr std::uint8_t kGrey = 0xE0;

constexpr std::array<FixedKey, 15> kFixedKeys = {{
    {SDLK_RETURN, pc_keys::kEnter},
    {SDLK_KP_ENTER, pc_keys::kKeypadEnter},
    {SDLK_ESCAPE, pc_keys::kEscape},
    {SDLK_BACKSPACE, pc_keys::kBackspace},
    {SDLK_SPACE, pc_keys::kSpace},
    {SDLK_UP, pc_keys::kUp},
    {SDLK_DOWN, pc_keys::kDown},
    {SDLK_LEFT, pc_keys::kLeft},
    {SDLK_RIGHT, pc_keys::kRight},
    {SDLK_HOME, 0x47 << 8 | kGrey},
    {SDLK_END, 0x4F << 8 | kGrey},
    {SDLK_PAGEUP, 0x49 << 8 | kGrey},
    {SDLK_PAGEDOWN, 0x51 << 8 | kGrey},
    {SDLK_INSERT, 0x52 << 8 | kGrey},
    {SDLK_DELETE, 0x53 << 8 | kGrey},
}};

// The keypad: digits and point with Num Lock (Shift inverts it), otherwise
// the cursor keys of the original keyboard; its operators always type.
struct KeypadKey {
  SDL_Keycode sym;
  std::uint8_t scan;
  char character;
  bool locked_by_num_lock;
};

constexpr std::array<KeypadKey, 15> kKeypadKeys = {{
    {SDLK_KP_7, 0x47, '7', true},
    {SDLK_KP_8, 0x48, '8', true},
    {SDLK_KP_9, 0x49, '9', true},
    {SDLK_KP_4, 0x4B, '4', true},
    {SDLK_KP_5, 0x4C, '5', true},
    {SDLK_KP_6, 0x4D, '6', true},
    {SDLK_KP_1, 0x4F, '1', true},
    {SDLK_KP_2, 0x50, '2', true},
    {SDLK_KP_3, 0x51, '3', true},
    {SDLK_KP_0, 0x52, '0', true},
    {SDLK_KP_PERIOD, 0x53, '.', true},
    {SDLK_KP_MINUS, 0x4A, '-', false},
    {SDLK_KP_PLUS, 0x4E, '+', false},
    {SDLK_KP_MULTIPLY, 0x37, '*', false},
    {SDLK_KP_DIVIDE, kGrey, '/', false},  // the enhanced keyboard's own key
}};

std::optional<std::uint16_t> keypad(SDL_Keycode sym, Modifiers m) {
  for (const KeypadKey& key : kKeypadKeys) {
    if (key.sym != sym) continue;
    if (!key.locked_by_num_lock || m.num_lock != m.shift) {
      return code_of(key.scan, static_cast<std::uint8_t>(key.character));
    }
    if (sym == SDLK_KP_5) return std::nullopt;  // no cursor key under the 5
    return code_of(key.scan, 0);
  }
  return std::nullopt;
}

std::optional<std::uint16_t> fixed_key(SDL_Keycode sym, Modifiers m) {
  if (sym == SDLK_TAB) return m.shift ? pc_keys::kShiftTab : pc_keys::kTab;
  for (const FixedKey& key : kFixedKeys) {
    if (key.sym == sym) return key.code;
  }
  return keypad(sym, m);
}

}  // namespace

bool toggles_fullscreen(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

std::optional<std::uint16_t> pc_key_for(const SDL_Keysym& key) {
  if (toggles_fullscreen(key)) return std::nullopt;
  const Modifiers m = modifiers_of(key);
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return letter(static_cast<char>(sym), m);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return function_key(static_cast<int>(sym - SDLK_F1) + 1, m);
  if (sym == SDLK_F12) return function_key(12, m);
  if (sym > 0 && sym < 0x7F && sym != ' ') {
    if (const auto code = mark(static_cast<char>(sym), m)) return code;
  }
  return fixed_key(sym, m);
}

}  // namespace emu::sdl_keys

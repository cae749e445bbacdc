#include "window/sdl_keys.h"

#include <array>

#include "services/pc_key_map.h"

namespace hosts::sdl_keys {

namespace {

using machine::pc_key_map::FixedKey;
using machine::pc_key_map::KeypadKey;
using machine::pc_key_map::Modifiers;

Modifiers modifiers_of(const SDL_Keysym& key) {
  return {(key.mod & KMOD_SHIFT) != 0, (key.mod & KMOD_CTRL) != 0, (key.mod & KMOD_ALT) != 0,
          (key.mod & KMOD_CAPS) != 0, (key.mod & KMOD_NUM) != 0};
}

struct FixedSym {
  SDL_Keycode sym;
  FixedKey key;
};

constexpr std::array<FixedSym, 16> kFixedSyms = {{
    {SDLK_RETURN, FixedKey::enter},
    {SDLK_KP_ENTER, FixedKey::keypad_enter},
    {SDLK_ESCAPE, FixedKey::escape},
    {SDLK_BACKSPACE, FixedKey::backspace},
    {SDLK_SPACE, FixedKey::space},
    {SDLK_TAB, FixedKey::tab},
    {SDLK_UP, FixedKey::up},
    {SDLK_DOWN, FixedKey::down},
    {SDLK_LEFT, FixedKey::left},
    {SDLK_RIGHT, FixedKey::right},
    {SDLK_HOME, FixedKey::home},
    {SDLK_END, FixedKey::end},
    {SDLK_PAGEUP, FixedKey::page_up},
    {SDLK_PAGEDOWN, FixedKey::page_down},
    {SDLK_INSERT, FixedKey::insert},
    {SDLK_DELETE, FixedKey::del},
}};

struct KeypadSym {
  SDL_Keycode sym;
  KeypadKey key;
};

constexpr std::array<KeypadSym, 15> kKeypadSyms = {{
    {SDLK_KP_7, KeypadKey::k7},
    {SDLK_KP_8, KeypadKey::k8},
    {SDLK_KP_9, KeypadKey::k9},
    {SDLK_KP_4, KeypadKey::k4},
    {SDLK_KP_5, KeypadKey::k5},
    {SDLK_KP_6, KeypadKey::k6},
    {SDLK_KP_1, KeypadKey::k1},
    {SDLK_KP_2, KeypadKey::k2},
    {SDLK_KP_3, KeypadKey::k3},
    {SDLK_KP_0, KeypadKey::k0},
    {SDLK_KP_PERIOD, KeypadKey::point},
    {SDLK_KP_MINUS, KeypadKey::minus},
    {SDLK_KP_PLUS, KeypadKey::plus},
    {SDLK_KP_MULTIPLY, KeypadKey::multiply},
    {SDLK_KP_DIVIDE, KeypadKey::divide},
}};

std::optional<std::uint16_t> fixed_or_keypad(SDL_Keycode sym, Modifiers m) {
  for (const FixedSym& key : kFixedSyms) {
    if (key.sym == sym) return machine::pc_key_map::fixed_key(key.key, m);
  }
  for (const KeypadSym& key : kKeypadSyms) {
    if (key.sym == sym) return machine::pc_key_map::keypad_key(key.key, m);
  }
  return std::nullopt;
}

}  // namespace

bool toggles_fullscreen(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

bool takes_screenshot(const SDL_Keysym& key) {
  return key.sym == SDLK_PRINTSCREEN || (key.sym == SDLK_F5 && (key.mod & KMOD_CTRL) != 0);
}

bool records_video(const SDL_Keysym& key) { return key.sym == SDLK_F6 && (key.mod & KMOD_CTRL) != 0; }

std::optional<std::uint16_t> pc_key_for(const SDL_Keysym& key) {
  if (toggles_fullscreen(key) || takes_screenshot(key) || records_video(key)) return std::nullopt;
  const Modifiers m = modifiers_of(key);
  const SDL_Keycode sym = key.sym;
  if (sym >= SDLK_a && sym <= SDLK_z) return machine::pc_key_map::letter(static_cast<char>(sym), m);
  if (sym >= SDLK_F1 && sym <= SDLK_F10) {
    return machine::pc_key_map::function_key(static_cast<int>(sym - SDLK_F1) + 1, m);
  }
  if (sym == SDLK_F12) return machine::pc_key_map::function_key(12, m);
  if (sym > 0 && sym < 0x7F && sym != ' ') {
    if (const auto code = machine::pc_key_map::mark(static_cast<char>(sym), m)) return code;
  }
  return fixed_or_keypad(sym, m);
}

}  // namespace hosts::sdl_keys

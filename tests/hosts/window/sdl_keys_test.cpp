#include "window/sdl_keys.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using hosts::sdl_keys::pc_key_for;
using hosts::sdl_keys::takes_screenshot;
using hosts::sdl_keys::toggles_fullscreen;

SDL_Keysym key(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Keysym keysym{};
  keysym.sym = sym;
  keysym.mod = mod;
  return keysym;
}

struct Case {
  const char* what;
  SDL_Keycode sym;
  Uint16 mod;
  std::optional<std::uint16_t> code;
};

constexpr Uint16 kNum = KMOD_NUM;

const Case kCases[] = {
    {"letter", SDLK_a, KMOD_NONE, 0x1E61},
    {"letter with Shift", SDLK_a, KMOD_LSHIFT, 0x1E41},
    {"letter with Caps Lock", SDLK_q, KMOD_CAPS, 0x1051},
    {"Shift undoes Caps Lock", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 0x1071},
    {"Ctrl+letter", SDLK_c, KMOD_LCTRL, 0x2E03},
    {"Alt+letter", SDLK_x, KMOD_LALT, 0x2D00},
    {"digit", SDLK_1, KMOD_NONE, 0x0231},
    {"digit with Shift", SDLK_1, KMOD_LSHIFT, 0x0221},
    {"digit ignores Caps Lock", SDLK_2, KMOD_CAPS, 0x0332},
    {"slash with Shift", SDLK_SLASH, KMOD_LSHIFT, 0x353F},
    {"quote with Shift", SDLK_QUOTE, KMOD_LSHIFT, 0x2822},
    {"backquote", SDLK_BACKQUOTE, KMOD_NONE, 0x2960},
    {"Enter", SDLK_RETURN, KMOD_NONE, 0x1C0D},
    {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, 0xE00D},
    {"Escape", SDLK_ESCAPE, KMOD_NONE, 0x011B},
    {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
    {"Tab", SDLK_TAB, KMOD_NONE, 0x0F09},
    {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, 0x0F00},
    {"space", SDLK_SPACE, KMOD_NONE, 0x3920},
    {"F1", SDLK_F1, KMOD_NONE, 0x3B00},
    {"F10", SDLK_F10, KMOD_NONE, 0x4400},
    {"F12", SDLK_F12, KMOD_NONE, 0x8600},
    {"Shift+F1", SDLK_F1, KMOD_LSHIFT, 0x5400},
    {"Ctrl+F1", SDLK_F1, KMOD_RCTRL, 0x5E00},
    {"Alt+F10", SDLK_F10, KMOD_LALT, 0x7100},
    {"Shift+F12", SDLK_F12, KMOD_LSHIFT, 0x8800},
    {"Alt+F12", SDLK_F12, KMOD_LALT, 0x8C00},
    {"grey up", SDLK_UP, KMOD_NONE, 0x48E0},
    {"grey down", SDLK_DOWN, KMOD_NONE, 0x50E0},
    {"grey left", SDLK_LEFT, KMOD_NONE, 0x4BE0},
    {"grey right", SDLK_RIGHT, KMOD_NONE, 0x4DE0},
    {"grey Home", SDLK_HOME, KMOD_NONE, 0x47E0},
    {"grey Delete", SDLK_DELETE, KMOD_NONE, 0x53E0},
    {"keypad digit with Num Lock", SDLK_KP_2, kNum, 0x5032},
    {"keypad digit without Num Lock", SDLK_KP_2, KMOD_NONE, 0x5000},
    {"keypad digit with Num Lock and Shift", SDLK_KP_2, kNum | KMOD_LSHIFT, 0x5000},
    {"keypad 5 without Num Lock", SDLK_KP_5, KMOD_NONE, std::nullopt},
    {"keypad slash", SDLK_KP_DIVIDE, KMOD_NONE, 0xE02F},
    {"keypad plus", SDLK_KP_PLUS, KMOD_NONE, 0x4E2B},
    {"F11 is the window's", SDLK_F11, KMOD_NONE, std::nullopt},
    {"Alt+Enter is the window's", SDLK_RETURN, KMOD_LALT, std::nullopt},
    {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
    {"Caps Lock alone", SDLK_CAPSLOCK, KMOD_NONE, std::nullopt},
    {"Ctrl+digit", SDLK_1, KMOD_LCTRL, std::nullopt},
    {"Print Screen is the window's", SDLK_PRINTSCREEN, KMOD_NONE, std::nullopt},
    {"Ctrl+F5 is the window's", SDLK_F5, KMOD_LCTRL, std::nullopt},
    {"F5", SDLK_F5, KMOD_NONE, 0x3F00},
};

TEST(SdlKeysTest, KeysGiveTheirUsLayoutPcCodes) {
  for (const Case& c : kCases) {
    EXPECT_EQ(pc_key_for(key(c.sym, c.mod)), c.code) << c.what;
  }
}

TEST(SdlKeysTest, AltEnterAndF11SwitchTheFullScreen) {
  EXPECT_TRUE(toggles_fullscreen(key(SDLK_F11)));
  EXPECT_TRUE(toggles_fullscreen(key(SDLK_RETURN, KMOD_RALT)));
  EXPECT_TRUE(toggles_fullscreen(key(SDLK_KP_ENTER, KMOD_LALT)));
  EXPECT_FALSE(toggles_fullscreen(key(SDLK_RETURN)));
  EXPECT_FALSE(toggles_fullscreen(key(SDLK_F12)));
}

TEST(SdlKeysTest, CtrlF5AndPrintScreenTakeAScreenshot) {
  EXPECT_TRUE(takes_screenshot(key(SDLK_PRINTSCREEN)));
  EXPECT_TRUE(takes_screenshot(key(SDLK_F5, KMOD_RCTRL)));
  EXPECT_FALSE(takes_screenshot(key(SDLK_F5)));
  EXPECT_FALSE(takes_screenshot(key(SDLK_F5, KMOD_LALT)));
}

// The recording key, like the others the window keeps, never reaches the
// demo; F6 alone and Shift+F6 do.
TEST(SdlKeysTest, CtrlF6RecordsAndStaysWithTheWindow) {
  EXPECT_TRUE(hosts::sdl_keys::records_video(key(SDLK_F6, KMOD_LCTRL)));
  EXPECT_FALSE(hosts::sdl_keys::records_video(key(SDLK_F6)));
  EXPECT_FALSE(pc_key_for(key(SDLK_F6, KMOD_RCTRL)));
  EXPECT_EQ(pc_key_for(key(SDLK_F6)), 0x4000);
  EXPECT_EQ(pc_key_for(key(SDLK_F6, KMOD_LSHIFT)), 0x5900);
}

}  // namespace

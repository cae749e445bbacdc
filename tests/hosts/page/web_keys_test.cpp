/*
 * Feeds a table of browser key events through for_key_event and compares what comes back with the
 * expected action and PC key code. Each row gives the event's key text, its physical key and the
 * modifiers held, so the rows together show which of the three decides a result. The cases do not
 * depend on one another, and a failing row is named by its `what` text.
 */
#include "page/web_keys.h"

#include <gtest/gtest.h>

namespace {

using hosts::web_keys::Action;
using hosts::web_keys::for_key_event;
using hosts::web_keys::kAlt;
using hosts::web_keys::kCapsLock;
using hosts::web_keys::kCtrl;
using hosts::web_keys::kMeta;
using hosts::web_keys::kShift;

struct Case {
  const char* what;
  // The text the key types, in UTF-8, or the key's name, such as "Enter". The bytes e2 89 88 are
  // one character, the one a layout may type for Alt+X.
  const char* key;
  // The physical key. It tells apart keys that share a `key`: "Enter" gives 0x1C0D from the main
  // key and 0xE00D from "NumpadEnter".
  const char* code;
  std::uint8_t modifiers;
  Action action;
  // Scan code in the high byte, character in the low byte: 0x1579 is scan code 0x15 with 'y'
  // (0x79). A letter's scan code follows the letter typed, so "z" on KeyY gives 0x2C7A and not
  // 0x157A.
  std::uint16_t pc_code;
};

constexpr Action kDemo = Action::demo;
constexpr Action kBrowser = Action::browser;

// The browser has already applied Shift and Caps Lock to `key`.
const Case kCases[] = {
    {"letter", "y", "KeyY", 0, kDemo, 0x1579},
    {"letter with Shift", "Y", "KeyY", kShift, kDemo, 0x1559},
    {"letter with Caps Lock", "N", "KeyN", kCapsLock, kDemo, 0x314E},
    {"Shift undoes Caps Lock", "n", "KeyN", kCapsLock | kShift, kDemo, 0x316E},
    {"the layout's letter, not the key's place", "z", "KeyY", 0, kDemo, 0x2C7A},
    {"Ctrl+letter", "c", "KeyC", kCtrl, kDemo, 0x2E03},
    {"Alt+letter", "x", "KeyX", kAlt, kDemo, 0x2D00},
    {"Alt+letter typing another character", "\xe2\x89\x88", "KeyX", kAlt, kDemo, 0x2D00},
    {"digit", "5", "Digit5", 0, kDemo, 0x0635},
    {"digit with Shift", "%", "Digit5", kShift, kDemo, 0x0625},
    {"mark", "/", "Slash", 0, kDemo, 0x352F},
    {"mark with Shift", "?", "Slash", kShift, kDemo, 0x353F},
    {"Ctrl+digit", "1", "Digit1", kCtrl, kBrowser, 0},
    {"a character no US key types", "\xc3\xb6", "Semicolon", 0, kBrowser, 0},
    {"dead key", "Dead", "BracketLeft", 0, kBrowser, 0},
    {"space", " ", "Space", 0, kDemo, 0x3920},
    {"Enter", "Enter", "Enter", 0, kDemo, 0x1C0D},
    {"keypad Enter", "Enter", "NumpadEnter", 0, kDemo, 0xE00D},
    {"Alt+Enter", "Enter", "Enter", kAlt, Action::fullscreen, 0},
    {"Alt+keypad Enter", "Enter", "NumpadEnter", kAlt, Action::fullscreen, 0},
    {"Escape", "Escape", "Escape", 0, kDemo, 0x011B},
    {"Backspace", "Backspace", "Backspace", 0, kDemo, 0x0E08},
    {"Tab", "Tab", "Tab", 0, kDemo, 0x0F09},
    {"Shift+Tab", "Tab", "Tab", kShift, kDemo, 0x0F00},
    {"grey up", "ArrowUp", "ArrowUp", 0, kDemo, 0x48E0},
    {"grey Delete", "Delete", "Delete", 0, kDemo, 0x53E0},
    {"F1", "F1", "F1", 0, kDemo, 0x3B00},
    {"F12", "F12", "F12", 0, kDemo, 0x8600},
    {"Alt+F10", "F10", "F10", kAlt, kDemo, 0x7100},
    {"F11 is the browser's", "F11", "F11", 0, kBrowser, 0},
    {"keypad digit with Num Lock", "2", "Numpad2", 0, kDemo, 0x5032},
    {"keypad digit without Num Lock", "ArrowDown", "Numpad2", 0, kDemo, 0x5000},
    {"keypad digit with Num Lock and Shift", "ArrowDown", "Numpad2", kShift, kDemo, 0x5000},
    {"keypad 5 without Num Lock", "Clear", "Numpad5", 0, kBrowser, 0},
    {"keypad slash", "/", "NumpadDivide", 0, kDemo, 0xE02F},
    {"keypad plus", "+", "NumpadAdd", 0, kDemo, 0x4E2B},
    {"Meta with a letter is the browser's", "r", "KeyR", kMeta, kBrowser, 0},
    {"Shift alone", "Shift", "ShiftLeft", kShift, kBrowser, 0},
    {"Caps Lock alone", "CapsLock", "CapsLock", kCapsLock, kBrowser, 0},
    {"Print Screen", "PrintScreen", "PrintScreen", 0, kBrowser, 0},
};

TEST(WebKeysTest, KeyEventsGiveTheWindowsPcCodes) {
  for (const Case& c : kCases) {
    const auto result = for_key_event(c.key, c.code, c.modifiers);
    EXPECT_EQ(result.action, c.action) << c.what;
    // Rows with the browser or fullscreen action carry 0 only to fill the field; their code is not
    // compared.
    if (c.action == kDemo) {
      EXPECT_EQ(result.code, c.pc_code) << c.what;
    }
  }
}

}  // namespace

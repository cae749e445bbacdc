#pragma once

#include <cstdint>
#include <string_view>

// The browser's key events as PC keys. A key event names the key twice: by
// what it types in the user's layout (`key`: "y", "Y", "!", "Enter",
// "ArrowUp") and by where it sits on the keyboard (`code`: "KeyY",
// "Digit1", "Numpad2"). Characters follow `key`, as the window follows the
// layout's key symbols; the keys that type nothing follow `code`.
namespace hosts::web_keys {

// The modifier bits as the page passes them.
enum ModifierBit : std::uint8_t {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kCapsLock = 8,
  kMeta = 16,
};

enum class Action : std::uint8_t {
  browser,     // not the demo's: the browser keeps its own meaning (F11, Meta+...)
  demo,        // `code` goes to the emulated keyboard
  fullscreen,  // Alt+Enter switches the page's full screen
};

struct Result {
  Action action = Action::browser;
  std::uint16_t code = 0;
};

[[nodiscard]] Result for_key_event(std::string_view key, std::string_view code, std::uint8_t modifiers);

}  // namespace hosts::web_keys

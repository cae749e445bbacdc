#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <optional>

namespace hosts::sdl_keys {

// The PC key code, US layout, that a key press gives the BIOS; nothing for
// keys that the PC has not, and for the keys the window keeps for itself.
[[nodiscard]] std::optional<std::uint16_t> pc_key_for(const SDL_Keysym& key);

// Alt+Enter and F11 switch between a window and the full screen.
[[nodiscard]] bool toggles_fullscreen(const SDL_Keysym& key);

// Ctrl+F5 and Print Screen save a screenshot.
[[nodiscard]] bool takes_screenshot(const SDL_Keysym& key);

// Ctrl+F6 starts and ends the recording of a video.
[[nodiscard]] bool records_video(const SDL_Keysym& key);

}  // namespace hosts::sdl_keys

#pragma once

#include <SDL_video.h>

namespace hosts {

// How the desktop knows the window: by its class, which the desktop file
// names (StartupWMClass=kypsnow), and by its icon.

// Before SDL's video starts: the window's class (X's WM_CLASS, Wayland's
// app id) is kypsnow, whatever the program's file is called. SDL 2 reads it
// from the environment only; a class set there already stays.
void name_window_class();

// Gives the window its icon, the desktop icon's picture of the logo; a
// window whose icon cannot be made keeps the desktop's default one.
void set_window_icon(SDL_Window* window);

}  // namespace hosts

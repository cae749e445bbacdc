#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <memory>
#include <vector>

namespace hosts {

// Where SurfacePicture draws: a surface of the window's size whose pixels
// stay from frame to frame, and the way its rectangles reach the screen.
class WindowCanvas {
 public:
  virtual ~WindowCanvas() = default;
  // The surface as it stands; another one, holding nothing yet, after the
  // window's size changed; null when there is none.
  virtual SDL_Surface* surface() = 0;
  // Sends these rectangles of the surface to the window.
  virtual void present(const std::vector<SDL_Rect>& rects) = 0;
};

// The window's own surface, which SDL keeps and sends.
[[nodiscard]] std::unique_ptr<WindowCanvas> sdl_window_canvas(SDL_Window* window);

// On an X server with the shared-memory extension, for a window of 32-bit
// 0x00RRGGBB pixels: an image of ours that the server copies from, sent
// without waiting for the server (see x_shm_canvas.cpp). Null elsewhere.
[[nodiscard]] std::unique_ptr<WindowCanvas> x_shm_canvas(SDL_Window* window);

}  // namespace hosts

#include "screen/window_canvas.h"

namespace hosts {

namespace {

// SDL's own: the window's surface, fetched again before each use (SDL
// replaces it when the window's size changes), and sent by SDL.
class SdlWindowCanvas final : public WindowCanvas {
 public:
  explicit SdlWindowCanvas(SDL_Window* window) : window_(window) {}

  SDL_Surface* surface() override { return SDL_GetWindowSurface(window_); }

  void present(const std::vector<SDL_Rect>& rects) override {
    if (!rects.empty()) SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
  }

 private:
  SDL_Window* window_;
};

}  // namespace

std::unique_ptr<WindowCanvas> sdl_window_canvas(SDL_Window* window) {
  return std::make_unique<SdlWindowCanvas>(window);
}

}  // namespace hosts

#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display_frame.h"
#include "platform/sdl/window_scaler.h"

namespace emu {

// The monitor: a resizable window that shows the display at 4:3, centred
// between black bars, as a CRT showed both the 320x200 and the 720x400
// screens. The picture is first enlarged by whole pixels and then smoothed
// to its final size, which keeps the pixels sharp and evenly sized. A
// graphics card does both steps; with SDL's software renderer our own
// WindowScaler draws the final picture, which the renderer only copies.
class SdlWindow {
 public:
  // The window, or nothing with `error` saying why.
  static std::unique_ptr<SdlWindow> open(std::string& error);
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;
  ~SdlWindow();

  // Shows the frame; returns whether the picture changed.
  bool show(const DisplayFrame& frame);
  // Draws the last picture again, after the window was uncovered or resized.
  void redraw();
  // After the renderer lost its textures.
  void recreate_textures();
  void toggle_fullscreen();

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool software)
      : window_(window), renderer_(renderer), software_(software) {}

  void upload_picture();
  [[nodiscard]] bool prescale_into_target(const SDL_Rect& area);
  [[nodiscard]] bool scale_into_texture(const SDL_Rect& area);
  [[nodiscard]] SDL_Texture* picture_for(const SDL_Rect& area);
  void clear_bars(const SDL_Rect& area);
  [[nodiscard]] SDL_Rect picture_area() const;

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool software_;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
  SDL_Texture* scaled_ = nullptr;  // the final picture, with the software renderer
  bool scaled_stale_ = true;
  WindowScaler scaler_;
  DisplayFrame frame_;
  bool has_frame_ = false;
  RgbImage rendered_;
  RgbImage shown_;
};

}  // namespace emu

#pragma once

#include <SDL_rect.h>
#include <SDL_surface.h>
#include <SDL_video.h>

#include <vector>

#include "screen/window_canvas.h"
#include "screen/window_scaler.h"
#include "shared/display_frame.h"

namespace hosts {

// The picture drawn by the CPU (WindowScaler) straight into the window's own
// surface, with no renderer: where SDL's renderer would be its software one
// (no graphics device, as under Xvfb), a renderer only adds a texture and a
// copy of every pixel. The surface keeps its pixels from frame to frame, so
// each frame draws and sends to the window only the rectangles that changed.
// SDL replaces the surface when the window's size changes; a new surface is
// drawn whole, bars and all.
//
// The picture is drawn in 32-bit 0x00RRGGBB (SDL_PIXELFORMAT_RGB888), the
// format of a 24-bit X11 window; a window of another format gets it through
// a surface of that format, which SDL converts from. On X it is drawn in an
// image shared with the X server where the server offers that (see
// WindowCanvas), and in SDL's window surface elsewhere.
class SurfacePicture {
 public:
  explicit SurfacePicture(SDL_Window* window);
  SurfacePicture(const SurfacePicture&) = delete;
  SurfacePicture& operator=(const SurfacePicture&) = delete;
  ~SurfacePicture();

  // Shows `frame`; returns whether the window's picture changed.
  bool show(const DisplayFrame& frame);
  // Draws the window whole again: after it was uncovered or resized.
  void redraw();

 private:
  [[nodiscard]] bool fetch_surface();
  [[nodiscard]] bool prepare_converted();
  void draw_whole();
  void present(const std::vector<PixelRect>& drawn);
  [[nodiscard]] std::uint32_t* picture_pixels() const;
  [[nodiscard]] int picture_pitch() const;

  std::unique_ptr<WindowCanvas> canvas_;
  // The canvas's surface as last fetched, and what tells a new one.
  SDL_Surface* surface_ = nullptr;
  void* surface_pixels_ = nullptr;
  int surface_width_ = 0;
  int surface_height_ = 0;
  int surface_pitch_ = 0;
  SDL_Rect area_{};                   // the 4:3 picture within it
  bool ready_ = false;                // whether the picture can be drawn in it
  SDL_Surface* converted_ = nullptr;  // the picture, when the window has another format
  WindowScaler scaler_;
  std::vector<SDL_Rect> presented_;
};

}  // namespace hosts

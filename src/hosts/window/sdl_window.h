#pragma once

#include <SDL_render.h>
#include <SDL_video.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen/surface_picture.h"
#include "shared/display_frame.h"

namespace hosts {

// The monitor: a resizable window that shows the display at 4:3, centred
// between black bars, as a CRT showed both the 320x200 and the 720x400
// screens. The picture is first enlarged by whole pixels and then smoothed
// to its final size, which keeps the pixels sharp and evenly sized. A
// graphics card does both steps through SDL's renderer; where that renderer
// would be SDL's software one, there is none, and SurfacePicture draws the
// final picture straight into the window.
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
  // Fills the display with the picture, or gives the window back its size.
  // Under a window manager that is SDL's desktop full screen; without one
  // (nothing would take the window to full screen, while SDL would draw for
  // the display's size) the window itself is made borderless and as large
  // as its display, and is given its place and size back at the next call.
  void toggle_fullscreen();
  // After a change of size: false when the window had grown beyond what the
  // desktop shows and SDL can draw, and has been made smaller again.
  [[nodiscard]] bool keep_size_in_bounds();
  void set_title(const char* title) { SDL_SetWindowTitle(window_, title); }
  // The descriptor of the X connection that the window's events come in on;
  // -1 when it is not an X window.
  [[nodiscard]] int x_connection_fd() const;
  // Whether Xlib holds events of the X connection that it has read already;
  // told without a system call. False when it is not an X window.
  [[nodiscard]] bool xlib_holds_events() const;
  // The refresh rate of the display that the window is on; 0 when the
  // display does not tell.
  [[nodiscard]] int display_refresh_hz() const;

 private:
  // With no renderer the picture goes into the window's surface.
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer);

  // Whether a window manager runs, which takes windows to full screen; true
  // where it cannot be told (not X).
  [[nodiscard]] bool window_manager_runs() const;
  void cover_display();
  void uncover_display();
  void upload_picture();
  [[nodiscard]] bool prescale_into_target(const SDL_Rect& area);
  [[nodiscard]] SDL_Texture* picture_for(const SDL_Rect& area);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  // The X connection's Display, null when it is not an X window.
  void* x_display_ = nullptr;
  // While the window covers its display by itself: its place and size before.
  bool covering_ = false;
  SDL_Rect windowed_{};
  std::unique_ptr<SurfacePicture> surface_;
  SDL_Texture* picture_ = nullptr;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_width_ = 0;
  int prescaled_height_ = 0;
  DisplayFrame frame_;
  bool has_frame_ = false;
  files::RgbImage rendered_;
  files::RgbImage shown_;
};

}  // namespace hosts

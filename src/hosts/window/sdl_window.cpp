#include "window/sdl_window.h"

#include <SDL_hints.h>
#include <SDL_syswm.h>
#if defined(KYPSNOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "screen/picture_area.h"
#include "shared/same_picture.h"
#include "shared/sharp_taps.h"
#include "window/window_identity.h"

namespace hosts {

namespace {

// The window's first size: the largest whole multiple of 320x240 that fills
// no more than this share of the desktop, and at least twice 320x240.
constexpr double kShareOfDesktop = 0.85;
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 240;
constexpr int kSmallestScale = 2;

int first_window_scale() {
  SDL_Rect usable{0, 0, kSmallestScale * kBaseWidth, kSmallestScale * kBaseHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kSmallestScale;
  const int by_width = static_cast<int>(usable.w * kShareOfDesktop) / kBaseWidth;
  const int by_height = static_cast<int>(usable.h * kShareOfDesktop) / kBaseHeight;
  return std::max(kSmallestScale, std::min(by_width, by_height));
}

// Without a graphics device, OpenGL is drawn by the CPU, which starts slowly
// and costs several times what SDL's own software renderer needs for the same
// picture; the picture then goes straight into the window's surface.
// SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION in the environment still
// decide over this.
bool has_graphics_device() {
#ifdef __linux__
  std::error_code ignored;
  return std::filesystem::exists("/dev/dri", ignored) || std::filesystem::exists("/dev/nvidiactl", ignored);
#else
  return true;
#endif
}

void prefer_software_without_graphics_device() {
  if (has_graphics_device()) return;
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

SDL_Renderer* create_renderer(SDL_Window* window) {
  if (SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC)) return renderer;
  return SDL_CreateRenderer(window, -1, 0);
}

bool is_software(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void destroy(SDL_Texture*& texture) {
  if (texture != nullptr) SDL_DestroyTexture(texture);
  texture = nullptr;
}

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// The largest side a window may have: SDL's surfaces and textures hold at
// most 16384 pixels a side (and a surface's bytes must fit an int).
constexpr int kLargestSide = 16'384;

// The desktop: the rectangle around all of its displays.
SDL_Rect desktop_bounds() {
  SDL_Rect all{0, 0, 0, 0};
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (all.w == 0) {
      all = bounds;
    } else {
      SDL_UnionRect(&all, &bounds, &all);
    }
  }
  return all;
}

// The largest size the window may take: the desktop's, within SDL's limit.
SDL_Point largest_window_size() {
  const SDL_Rect desktop = desktop_bounds();
  const int width = desktop.w > 0 ? desktop.w : kLargestSide;
  const int height = desktop.h > 0 ? desktop.h : kLargestSide;
  return {std::clamp(width, kBaseWidth, kLargestSide), std::clamp(height, kBaseHeight, kLargestSide)};
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(std::string& error) {
  prefer_software_without_graphics_device();
  const int scale = first_window_scale();
  SDL_Window* window =
      SDL_CreateWindow("kypsnow", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, scale * kBaseWidth,
                       scale * kBaseHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    error = SDL_GetError();
    return nullptr;
  }
  set_window_icon(window);
  SDL_SetWindowMinimumSize(window, kBaseWidth, kBaseHeight);
  const SDL_Point largest = largest_window_size();
  SDL_SetWindowMaximumSize(window, largest.x, largest.y);
  SDL_Renderer* renderer = create_renderer(window);
  if (renderer == nullptr) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  // SDL's software renderer would draw into the window's surface itself
  // (which it has fetched already); the picture goes there directly.
  if (is_software(renderer)) {
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer));
}

namespace {

void* x_display_of(SDL_Window* window) {
#if defined(KYPSNOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    return info.info.x11.display;
#else
  static_cast<void>(window);
#endif
  return nullptr;
}

}  // namespace

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer), x_display_(x_display_of(window)) {
  if (renderer == nullptr) surface_ = std::make_unique<SurfacePicture>(window);
}

SdlWindow::~SdlWindow() {
  surface_.reset();
  destroy(prescaled_);
  destroy(picture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

bool SdlWindow::show(const DisplayFrame& frame) {
  // Drawing the text screen costs far more than telling that it is unchanged.
  if (has_frame_ && same_picture(frame, frame_)) return false;
  frame_ = frame;
  has_frame_ = true;
  if (surface_) return surface_->show(frame);
  render_display(frame, rendered_);
  if (rendered_.width == shown_.width && rendered_.pixels == shown_.pixels) return false;
  std::swap(rendered_, shown_);
  upload_picture();
  redraw();
  return true;
}

void SdlWindow::upload_picture() {
  int width = 0;
  int height = 0;
  if (picture_ != nullptr) SDL_QueryTexture(picture_, nullptr, nullptr, &width, &height);
  if (picture_ == nullptr || width != shown_.width || height != shown_.height) {
    destroy(picture_);
    picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING, shown_.width,
                                 shown_.height);
    if (picture_ == nullptr) return;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
  }
  SDL_UpdateTexture(picture_, nullptr, shown_.pixels.data(), shown_.width * 3);
}

// Enlarges the picture by whole pixels to at least the size of `area`, so that
// the smoothing to the final size blends only the edges between pixels.
bool SdlWindow::prescale_into_target(const SDL_Rect& area) {
  if (SDL_RenderTargetSupported(renderer_) == SDL_FALSE) return false;
  const int x_factor = std::clamp(ceil_div(area.w, shown_.width), 1, kLargestPrescale);
  const int y_factor = std::clamp(ceil_div(area.h, shown_.height), 1, kLargestPrescale);
  const int width = shown_.width * x_factor;
  const int height = shown_.height * y_factor;
  if (prescaled_ == nullptr || width != prescaled_width_ || height != prescaled_height_) {
    destroy(prescaled_);
    prescaled_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (prescaled_ == nullptr) return false;
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
    prescaled_width_ = width;
    prescaled_height_ = height;
  }
  if (SDL_SetRenderTarget(renderer_, prescaled_) != 0) return false;
  SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return true;
}

SDL_Texture* SdlWindow::picture_for(const SDL_Rect& area) {
  if (picture_ == nullptr) return nullptr;
  return prescale_into_target(area) ? prescaled_ : picture_;
}

void SdlWindow::redraw() {
  if (surface_) {
    surface_->redraw();
    return;
  }
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect area = picture_area(width, height);
  SDL_Texture* picture = picture_for(area);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  if (picture != nullptr) SDL_RenderCopy(renderer_, picture, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::recreate_textures() {
  destroy(prescaled_);
  destroy(picture_);
  if (shown_.width > 0 && !surface_) upload_picture();
  redraw();
}

int SdlWindow::x_connection_fd() const {
#if defined(KYPSNOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (x_display_ != nullptr) return ConnectionNumber(static_cast<Display*>(x_display_));
#endif
  return -1;
}

bool SdlWindow::xlib_holds_events() const {
#if defined(KYPSNOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (x_display_ != nullptr) return XEventsQueued(static_cast<Display*>(x_display_), QueuedAlready) > 0;
#endif
  return false;
}

void SdlWindow::toggle_fullscreen() {
  if (covering_) {
    uncover_display();
    return;
  }
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (fullscreen || window_manager_runs()) {
    SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  } else {
    cover_display();
  }
}

// An EWMH window manager names its check window on the root window.
bool SdlWindow::window_manager_runs() const {
#if defined(KYPSNOW_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
      info.info.x11.display == nullptr) {
    return true;
  }
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool named = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &left, &value) == Success &&
                     type == XA_WINDOW && items == 1;
  if (value != nullptr) XFree(value);
  return named;
#else
  return true;
#endif
}

void SdlWindow::cover_display() {
  SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
  SDL_Rect bounds{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
  covering_ = true;
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, bounds.x, bounds.y);
  SDL_SetWindowSize(window_, bounds.w, bounds.h);
}

void SdlWindow::uncover_display() {
  covering_ = false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
  SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
}

int SdlWindow::display_refresh_hz() const {
  const int display = SDL_GetWindowDisplayIndex(window_);
  SDL_DisplayMode mode{};
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

bool SdlWindow::keep_size_in_bounds() {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  const SDL_Point largest = largest_window_size();
  if (width <= largest.x && height <= largest.y) return true;
  SDL_SetWindowSize(window_, std::min(width, largest.x), std::min(height, largest.y));
  return false;
}

}  // namespace hosts

#include "platform/sdl/sdl_window.h"

#include <SDL_hints.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/same_picture.h"
#include "platform/sharp_taps.h"

namespace emu {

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
// picture; the software renderer then draws straight into the window.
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
  SDL_SetWindowMinimumSize(window, kBaseWidth, kBaseHeight);
  SDL_Renderer* renderer = create_renderer(window);
  if (renderer == nullptr) {
    error = SDL_GetError();
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, is_software(renderer)));
}

SdlWindow::~SdlWindow() {
  destroy(scaled_);
  destroy(prescaled_);
  destroy(picture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

bool SdlWindow::show(const DisplayFrame& frame) {
  // Drawing the text screen costs far more than telling that it is unchanged.
  if (has_frame_ && same_picture(frame, frame_)) return false;
  frame_ = frame;
  has_frame_ = true;
  render_display(frame, rendered_);
  if (rendered_.width == shown_.width && rendered_.pixels == shown_.pixels) return false;
  std::swap(rendered_, shown_);
  if (software_) {
    scaled_stale_ = true;
  } else {
    upload_picture();
  }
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

SDL_Rect SdlWindow::picture_area() const {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_Rect area{0, 0, width, height};
  if (width * 3 > height * 4) {
    area.w = height * 4 / 3;
  } else {
    area.h = width * 3 / 4;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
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

// Draws the picture at exactly the size of `area` into a texture in the
// layout of a 24-bit X11 window (RGB888), so that the renderer copies it
// without scaling or converting (a window of another layout costs SDL one
// conversion); only a new picture or a new size draws it again.
bool SdlWindow::scale_into_texture(const SDL_Rect& area) {
  if (shown_.width == 0) return false;
  int width = 0;
  int height = 0;
  if (scaled_ != nullptr) SDL_QueryTexture(scaled_, nullptr, nullptr, &width, &height);
  if (scaled_ == nullptr || width != area.w || height != area.h) {
    destroy(scaled_);
    scaled_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
    if (scaled_ == nullptr) return false;
    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
    scaled_stale_ = true;
  }
  if (!scaled_stale_) return true;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(scaled_, nullptr, &pixels, &pitch) != 0) return false;
  scaler_.scale(shown_, area.w, area.h, static_cast<std::uint32_t*>(pixels),
                pitch / static_cast<int>(sizeof(std::uint32_t)));
  SDL_UnlockTexture(scaled_);
  scaled_stale_ = false;
  return true;
}

// Blackens the bars beside or above and below `area`, which the picture
// covers: with the software renderer clearing the whole window first would
// be one more pass over every pixel.
void SdlWindow::clear_bars(const SDL_Rect& area) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const SDL_Rect bars[] = {{0, 0, width, area.y},
                           {0, area.y + area.h, width, height - area.y - area.h},
                           {0, area.y, area.x, area.h},
                           {area.x + area.w, area.y, width - area.x - area.w, area.h}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
  }
}

SDL_Texture* SdlWindow::picture_for(const SDL_Rect& area) {
  if (software_) return scale_into_texture(area) ? scaled_ : nullptr;
  if (picture_ == nullptr) return nullptr;
  return prescale_into_target(area) ? prescaled_ : picture_;
}

void SdlWindow::redraw() {
  const SDL_Rect area = picture_area();
  SDL_Texture* picture = picture_for(area);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  if (picture != nullptr && software_) {
    clear_bars(area);
  } else {
    SDL_RenderClear(renderer_);
  }
  if (picture != nullptr) SDL_RenderCopy(renderer_, picture, nullptr, &area);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::recreate_textures() {
  destroy(scaled_);
  destroy(prescaled_);
  destroy(picture_);
  if (shown_.width > 0 && !software_) upload_picture();
  redraw();
}

void SdlWindow::toggle_fullscreen() {
  const bool fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace emu

#include "screen/surface_picture.h"

#include "screen/picture_area.h"

namespace hosts {

namespace {

constexpr Uint32 kPictureFormat = SDL_PIXELFORMAT_RGB888;

// Blackens what lies around `area` in `surface`: the picture covers the rest,
// and clearing all of it first would be one more pass over every pixel.
void clear_bars(SDL_Surface* surface, const SDL_Rect& area) {
  const int width = surface->w;
  const int height = surface->h;
  const SDL_Rect bars[] = {{0, 0, width, area.y},
                           {0, area.y + area.h, width, height - area.y - area.h},
                           {0, area.y, area.x, area.h},
                           {area.x + area.w, area.y, width - area.x - area.w, area.h}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, SDL_MapRGB(surface->format, 0, 0, 0));
  }
}

}  // namespace

SurfacePicture::SurfacePicture(SDL_Window* window) : canvas_(x_shm_canvas(window)) {
  if (!canvas_) canvas_ = sdl_window_canvas(window);
}

SurfacePicture::~SurfacePicture() {
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
}

// Whether the canvas's surface is another than last time, which comes after
// a change of size: then it holds nothing of the picture. (The canvas owns
// it; it must be fetched again before each use.)
bool SurfacePicture::fetch_surface() {
  SDL_Surface* surface = canvas_->surface();
  const bool fresh = surface == nullptr || surface != surface_ || surface->pixels != surface_pixels_ ||
                     surface->w != surface_width_ || surface->h != surface_height_ ||
                     surface->pitch != surface_pitch_;
  surface_ = surface;
  if (surface == nullptr || !fresh) return fresh;
  surface_pixels_ = surface->pixels;
  surface_width_ = surface->w;
  surface_height_ = surface->h;
  surface_pitch_ = surface->pitch;
  area_ = picture_area(surface->w, surface->h);
  return true;
}

// The surface the picture is drawn in when the window's is of another
// format; nothing is needed when it is of the picture's own.
bool SurfacePicture::prepare_converted() {
  if (surface_->format->format == kPictureFormat) {
    if (converted_ != nullptr) SDL_FreeSurface(converted_);
    converted_ = nullptr;
    return true;
  }
  if (converted_ != nullptr && converted_->w == area_.w && converted_->h == area_.h) return true;
  if (converted_ != nullptr) SDL_FreeSurface(converted_);
  converted_ = SDL_CreateRGBSurfaceWithFormat(0, area_.w, area_.h, 32, kPictureFormat);
  if (converted_ != nullptr) SDL_SetSurfaceBlendMode(converted_, SDL_BLENDMODE_NONE);
  return converted_ != nullptr;
}

std::uint32_t* SurfacePicture::picture_pixels() const {
  if (converted_ != nullptr) return static_cast<std::uint32_t*>(converted_->pixels);
  auto* base = static_cast<std::uint8_t*>(surface_->pixels);
  return reinterpret_cast<std::uint32_t*>(base + area_.y * surface_->pitch) + area_.x;
}

int SurfacePicture::picture_pitch() const {
  const SDL_Surface* target = converted_ != nullptr ? converted_ : surface_;
  return target->pitch / static_cast<int>(sizeof(std::uint32_t));
}

// Draws the bars and the picture of the last frame, or black before any.
void SurfacePicture::draw_whole() {
  clear_bars(surface_, area_);
  ready_ = area_.w > 0 && area_.h > 0 && prepare_converted();
  if (ready_ && scaler_.has_display()) {
    scaler_.scale_last(area_.w, area_.h, picture_pixels(), picture_pitch());
    present({{0, 0, area_.w, area_.h}});
  } else {
    SDL_FillRect(surface_, &area_, SDL_MapRGB(surface_->format, 0, 0, 0));
  }
  canvas_->present({{0, 0, surface_->w, surface_->h}});
}

// Sends the rectangles drawn (in the picture's pixels) to the window,
// through the converting surface when there is one.
void SurfacePicture::present(const std::vector<PixelRect>& drawn) {
  presented_.clear();
  for (const PixelRect& r : drawn) {
    SDL_Rect from{r.x, r.y, r.width, r.height};
    SDL_Rect to{area_.x + r.x, area_.y + r.y, r.width, r.height};
    if (converted_ != nullptr) SDL_BlitSurface(converted_, &from, surface_, &to);
    presented_.push_back(to);
  }
}

bool SurfacePicture::show(const DisplayFrame& frame) {
  const bool fresh = fetch_surface();
  if (surface_ == nullptr) return false;
  if (fresh) draw_whole();  // the new surface holds nothing yet
  if (!ready_) return false;
  const std::vector<PixelRect>& drawn =
      scaler_.update(frame, area_.w, area_.h, picture_pixels(), picture_pitch());
  if (drawn.empty()) return fresh;
  present(drawn);
  canvas_->present(presented_);
  return true;
}

void SurfacePicture::redraw() {
  static_cast<void>(fetch_surface());
  if (surface_ != nullptr) draw_whole();
}

}  // namespace hosts

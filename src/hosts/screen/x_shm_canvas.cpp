#include "screen/window_canvas.h"

#if defined(KYPSNOW_HAVE_XSHM)
#include <SDL_syswm.h>
#endif

#if defined(KYPSNOW_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#endif

namespace hosts {

#if defined(KYPSNOW_HAVE_XSHM) && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// SDL sends its window surface with one XShmPutImage a rectangle and then
// waits for the X server to answer (XSync), so that the program cannot
// change the shared image while the server still copies from it. That wait
// wakes the window thread a second time every frame (docs/decisions.md, "No
// wait for the X server after each picture"). Here the image is ours and nothing waits: the server copies
// a frame's rectangles as soon as it takes them, well within the 14 ms
// before the next frame changes the image; were it ever later, the window
// would show part of the next frame a frame early, which that frame's own
// copy paints again.
class XShmCanvas final : public WindowCanvas {
 public:
  XShmCanvas(SDL_Window* window, Display* display, Window x_window, Visual* visual, int depth)
      : window_(window), display_(display), x_window_(x_window), visual_(visual), depth_(depth) {}
  XShmCanvas(const XShmCanvas&) = delete;
  XShmCanvas& operator=(const XShmCanvas&) = delete;
  ~XShmCanvas() override {
    release();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
  }

  // Makes the first image; false when the server will not share memory
  // with us (a server on another machine, or one that refuses).
  bool start() {
    gc_ = XCreateGC(display_, x_window_, 0, nullptr);
    started_ = gc_ != nullptr && surface() != nullptr;
    return started_;
  }

  SDL_Surface* surface() override {
    if (fallback_) return fallback_->surface();
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(window_, &width, &height);
    if (surface_ != nullptr && width == surface_->w && height == surface_->h) return surface_;
    release();
    if (width > 0 && height > 0) make_image(width, height);
    // An image the server no longer takes (at a new size): SDL's own surface
    // from then on.
    if (surface_ == nullptr && started_) {
      fallback_ = sdl_window_canvas(window_);
      return fallback_->surface();
    }
    return surface_;
  }

  void present(const std::vector<SDL_Rect>& rects) override {
    if (fallback_) {
      fallback_->present(rects);
      return;
    }
    if (image_ == nullptr || rects.empty()) return;
    for (const SDL_Rect& r : rects) {
      XShmPutImage(display_, x_window_, gc_, image_, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                   static_cast<unsigned>(r.h), False);
    }
    XFlush(display_);
  }

 private:
  void make_image(int width, int height);
  void release();

  SDL_Window* window_;
  Display* display_;
  Window x_window_;
  Visual* visual_;
  int depth_;
  GC gc_ = nullptr;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
  bool attached_ = false;
  SDL_Surface* surface_ = nullptr;
  bool started_ = false;
  std::unique_ptr<WindowCanvas> fallback_;
};

// Set by the handler below while the segment is being attached.
std::atomic<bool> attach_failed{false};

int note_attach_error(Display* /*display*/, XErrorEvent* /*error*/) {
  attach_failed.store(true);
  return 0;
}

// Attaches `segment` to the server, and says whether the server took it:
// its refusal comes as an X error, caught here rather than ending the program.
bool attach(Display* display, XShmSegmentInfo& segment) {
  attach_failed.store(false);
  XSync(display, False);
  XErrorHandler before = XSetErrorHandler(note_attach_error);
  const bool sent = XShmAttach(display, &segment) != 0;
  XSync(display, False);
  XSetErrorHandler(before);
  return sent && !attach_failed.load();
}

void XShmCanvas::make_image(int width, int height) {
  image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                           static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (image_ == nullptr) return;
  // Only the layout the picture is drawn in: 32-bit 0x00RRGGBB, in the
  // machine's own byte order.
  const bool own_layout = image_->bits_per_pixel == 32 && image_->red_mask == 0xFF0000 &&
                          image_->green_mask == 0xFF00 && image_->blue_mask == 0xFF &&
                          image_->byte_order == (SDL_BYTEORDER == SDL_LIL_ENDIAN ? LSBFirst : MSBFirst);
  const auto bytes = static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height);
  segment_.shmid = own_layout ? shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600) : -1;
  if (segment_.shmid < 0) {
    release();
    return;
  }
  segment_.shmaddr = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
  // Marked for removal at once: it goes when the server and we let go of it,
  // even should the program end abruptly.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (segment_.shmaddr == reinterpret_cast<char*>(-1)) {
    segment_.shmaddr = nullptr;
    release();
    return;
  }
  image_->data = segment_.shmaddr;
  segment_.readOnly = False;
  attached_ = attach(display_, segment_);
  if (!attached_) {
    release();
    return;
  }
  surface_ = SDL_CreateRGBSurfaceWithFormatFrom(image_->data, width, height, 32, image_->bytes_per_line,
                                                SDL_PIXELFORMAT_RGB888);
  if (surface_ == nullptr) release();
}

void XShmCanvas::release() {
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (attached_) {
    XShmDetach(display_, &segment_);
    XSync(display_, False);  // the server has let go of it before we do
    attached_ = false;
  }
  if (image_ != nullptr) {
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
  segment_ = {};
}

}  // namespace

std::unique_ptr<WindowCanvas> x_shm_canvas(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  const Window x_window = info.info.x11.window;
  if (display == nullptr || XShmQueryExtension(display) == False) return nullptr;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, x_window, &attributes) == 0) return nullptr;
  auto canvas = std::make_unique<XShmCanvas>(window, display, x_window, attributes.visual, attributes.depth);
  if (!canvas->start()) return nullptr;
  return canvas;
}

#else

std::unique_ptr<WindowCanvas> x_shm_canvas(SDL_Window* /*window*/) { return nullptr; }

#endif

}  // namespace hosts

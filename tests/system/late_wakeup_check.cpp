// late_wakeup_check [--filtered] late-wakeup|other-error: makes one X error
// the way a window's close can, on a display of its own, and ends with 0 if
// the program lives on (Xlib's default handler ends it with 1).
//   late-wakeup   a second connection sends an event to a window that the
//                 first has destroyed, as SDL's wake-up of its event wait does
//   other-error   the first connection maps the destroyed window
// --filtered puts the window program's X error filter in place first. SDL's
// video runs throughout, as in the window program, so the errors pass through
// the handler that SDL puts before the one it found.

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <string_view>

#include "window/x_error_filter.h"

namespace {

Window destroyed_window(Display* display) {
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
  XSync(display, False);
  XDestroyWindow(display, window);
  XSync(display, False);
  return window;
}

void wake_up(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 8;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  const bool filtered = argc == 3 && std::string_view(argv[1]) == "--filtered";
  const std::string_view error = argc >= 2 ? argv[argc - 1] : "";
  if (argc > 3 || (argc == 3 && !filtered) || (error != "late-wakeup" && error != "other-error")) {
    std::fputs("usage: late_wakeup_check [--filtered] late-wakeup|other-error\n", stderr);
    return 2;
  }
  if (filtered) hosts::filter_late_wakeup_errors();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "late_wakeup_check: no SDL video: %s\n", SDL_GetError());
    return 3;
  }
  Display* owner = XOpenDisplay(nullptr);
  Display* waker = XOpenDisplay(nullptr);
  if (owner == nullptr || waker == nullptr) {
    std::fputs("late_wakeup_check: cannot open the display\n", stderr);
    return 3;
  }
  const Window window = destroyed_window(owner);
  if (error == "late-wakeup") {
    wake_up(waker, window);
  } else {
    XMapWindow(owner, window);
  }
  // The errors come back as the connections are closed, as at SDL's end.
  XCloseDisplay(waker);
  XCloseDisplay(owner);
  SDL_Quit();
  return 0;
}

#include "window/x_error_filter.h"

#ifdef KYPSNOW_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace hosts {

#ifdef KYPSNOW_HAVE_X11

namespace {

XErrorHandler next_handler = nullptr;

int filter(Display* display, XErrorEvent* error) {
  if (is_late_wakeup_error(error->error_code, error->request_code)) return 0;
  return next_handler != nullptr ? next_handler(display, error) : 0;
}

}  // namespace

bool is_late_wakeup_error(int error_code, int request_code) {
  return error_code == BadWindow && request_code == X_SendEvent;
}

void filter_late_wakeup_errors() {
  if (next_handler != nullptr) return;
  next_handler = XSetErrorHandler(filter);
}

#else

bool is_late_wakeup_error(int, int) { return false; }

void filter_late_wakeup_errors() {}

#endif

}  // namespace hosts

#pragma once

// SDL wakes its event wait from other threads by sending an X event to the
// window, on an X connection of its own. When the window is closed at that
// moment, the X server can take the wake-up after the window has gone and
// answer it with a BadWindow error on that connection; Xlib's default
// handler then ends the whole program with 1 as SDL shuts down. A wake-up
// that finds no window has nothing left to wake, so that one error is
// dropped; every other X error goes on to the handler that was there before.
// (On X the window thread waits on its own, WindowWakeup, and SDL sends no
// wake-ups; the filter stays for a window whose connection it cannot see.)

namespace hosts {

// True for the error that a late wake-up makes: BadWindow for a SendEvent.
[[nodiscard]] bool is_late_wakeup_error(int error_code, int request_code);

// Puts the filter in place of Xlib's error handler. Call it once, before
// SDL's video starts: SDL's own handler passes the errors it does not deal
// with to the handler it found, and puts that one back when it ends, so the
// filter sees them all. Without X (a build with no Xlib) it does nothing.
void filter_late_wakeup_errors();

}  // namespace hosts

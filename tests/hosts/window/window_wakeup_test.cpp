// The window thread's wait: on the display's descriptor (here a pipe stands
// for the X connection) with the stop signals' descriptor beside it, and in
// SDL's own event wait otherwise.

#include "window/window_wakeup.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a wait that ends by its timeout cannot pass for one
// that something ended.
constexpr int kLongTimeoutMs = 10'000;

class WindowWakeupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(pipe(display_), 0);
    ASSERT_EQ(pipe(stop_), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    for (const int fd : {display_[0], display_[1], stop_[0], stop_[1]}) close(fd);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  // How long a wait took that another thread ended by writing `fd`'s pipe.
  // The clock starts before the other thread does, so that however late this
  // thread runs again, the write comes at least 20 ms after the start.
  Clock::duration wait_ended_by(hosts::WindowWakeup& wakeup, int fd, bool& got_event) const {
    const Clock::time_point start = Clock::now();
    std::thread other([fd] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      static_cast<void>(write(fd, "x", 1));
    });
    SDL_Event event;
    got_event = wakeup.next_event(event, hosts::WindowWakeup::kNoTimeout);
    const Clock::duration waited = Clock::now() - start;
    other.join();
    return waited;
  }

  int display_[2] = {-1, -1};
  int stop_[2] = {-1, -1};
};

// An event that SDL holds is taken before any wait, on the display or not.
TEST_F(WindowWakeupTest, AnEventWaitingIsTakenBeforeAnyWait) {
  for (const bool on_display : {false, true}) {
    hosts::WindowWakeup wakeup(-1);
    if (on_display) wakeup.wait_on_display(display_[0], nullptr);
    SDL_Event sent{};
    sent.type = SDL_RegisterEvents(1);
    sent.user.code = 7;
    ASSERT_EQ(SDL_PushEvent(&sent), 1);
    SDL_Event event;
    ASSERT_TRUE(wakeup.next_event(event, kLongTimeoutMs)) << on_display;
    EXPECT_EQ(event.type, sent.type);
    EXPECT_EQ(event.user.code, 7);
  }
}

// The display's descriptor turning readable ends the wait: its events are
// then read by SDL (none here, as a pipe is no X connection).
TEST_F(WindowWakeupTest, TheDisplaysDescriptorEndsTheWait) {
  hosts::WindowWakeup wakeup(stop_[0]);
  wakeup.wait_on_display(display_[0], nullptr);
  bool got_event = true;
  EXPECT_LT(wait_ended_by(wakeup, display_[1], got_event), std::chrono::milliseconds(kLongTimeoutMs / 2));
  EXPECT_FALSE(got_event);
}

// A stop signal writes into its descriptor on whichever thread it meets;
// the wait, which has no timeout, ends at once, and so does every later one.
TEST_F(WindowWakeupTest, TheStopSignalsDescriptorEndsEveryWaitFromThenOn) {
  hosts::WindowWakeup wakeup(stop_[0]);
  wakeup.wait_on_display(display_[0], nullptr);
  bool got_event = true;
  const auto waited = wait_ended_by(wakeup, stop_[1], got_event);
  EXPECT_LT(waited, std::chrono::milliseconds(kLongTimeoutMs / 2));
  EXPECT_GE(waited, std::chrono::milliseconds(15)) << "the wait ended before the signal";
  EXPECT_FALSE(got_event);
  SDL_Event event;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(wakeup.next_event(event, hosts::WindowWakeup::kNoTimeout)) << "the second wait";
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongTimeoutMs / 2));
}

// The machine's waits end at their time to well within a millisecond: a
// wait rounded to whole milliseconds would spin through the last one, or
// put the next retrace up to a millisecond late.
TEST_F(WindowWakeupTest, AWaitUntilATimeEndsThenOnTheDisplay) {
  hosts::WindowWakeup wakeup(stop_[0]);
  wakeup.wait_on_display(display_[0], nullptr);
  const Clock::time_point until = Clock::now() + std::chrono::microseconds(7'300);
  SDL_Event event;
  EXPECT_FALSE(wakeup.next_event_until(event, until));
  EXPECT_GE(Clock::now(), until);
  EXPECT_FALSE(wakeup.next_event_until(event, until)) << "a time passed already: no wait";
}

// Xlib's queue is looked at before each wait: an event that it read earlier
// (while a reply was waited for) has SDL read the connection at once rather
// than wait for the descriptor, which that event will never make readable.
TEST_F(WindowWakeupTest, XlibsQueueIsLookedAtBeforeEachWait) {
  hosts::WindowWakeup wakeup(-1);
  int looks = 0;
  wakeup.wait_on_display(display_[0], [&looks] {
    ++looks;
    return true;
  });
  SDL_Event event;
  // The first wait reads in any case; from the second on Xlib is asked.
  static_cast<void>(wakeup.next_event(event, 0));
  const int before = looks;
  static_cast<void>(wakeup.next_event(event, 0));
  EXPECT_GT(looks, before);
}

}  // namespace

// The window thread's wait: woken from another thread without SDL's
// round trip through the X server when it waits on the display's descriptor
// (here a pipe stands for the X connection), and through SDL's own event
// wait otherwise; frame wake-ups coalesce.

#include "window/window_wakeup.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Long enough that a wait that ends by its timeout cannot pass for a wake-up.
constexpr Uint32 kLongTimeoutMs = 10'000;

class WindowWakeupTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    event_type_ = SDL_RegisterEvents(1);
    ASSERT_EQ(pipe(display_), 0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  void TearDown() override {
    close(display_[0]);
    close(display_[1]);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  [[nodiscard]] bool on_display() const { return GetParam(); }

  Uint32 event_type_ = 0;
  int display_[2] = {-1, -1};
};

// How long the window thread's wait took when another thread woke it.
template <typename Wake>
Clock::duration wait_woken_by(hosts::WindowWakeup& wakeup, Wake wake, bool& got_event) {
  std::thread other([&wake] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    wake();
  });
  const Clock::time_point start = Clock::now();
  SDL_Event event;
  got_event = wakeup.next_event(event, kLongTimeoutMs);
  const Clock::duration waited = Clock::now() - start;
  other.join();
  return waited;
}

// A frame or the demo's end, announced on another thread, ends the wait at
// once, with no event, and leaves its flag for the window thread.
TEST_P(WindowWakeupTest, AnAnnouncementFromAnotherThreadEndsTheWaitWithoutAnEvent) {
  for (const bool frame : {true, false}) {
    hosts::WindowWakeup wakeup(event_type_, -1);
    if (on_display()) wakeup.wait_on_display(display_[0], nullptr);
    bool got_event = true;
    const auto waited = wait_woken_by(
        wakeup,
        [&wakeup, frame] {
          if (frame) {
            wakeup.frame_ready();
          } else {
            wakeup.demo_ended();
          }
        },
        got_event);
    EXPECT_LT(waited, std::chrono::milliseconds(kLongTimeoutMs / 2)) << "frame " << frame;
    EXPECT_FALSE(got_event) << "a wake-up is no event of the window's";
    EXPECT_EQ(wakeup.take_frame(), frame);
    EXPECT_FALSE(wakeup.take_frame()) << "taken once";
    EXPECT_EQ(wakeup.demo_has_ended(), !frame);
  }
}

TEST_P(WindowWakeupTest, FramesAnnouncedWhileNoneIsTakenAreOneWakeUp) {
  hosts::WindowWakeup wakeup(event_type_, -1);
  if (on_display()) wakeup.wait_on_display(display_[0], nullptr);
  wakeup.frame_ready();
  wakeup.frame_ready();
  wakeup.frame_ready();
  EXPECT_TRUE(wakeup.take_frame());
  EXPECT_FALSE(wakeup.take_frame());
  // What was left of the wake-up ends one wait at most, at once.
  SDL_Event event;
  static_cast<void>(wakeup.next_event(event, kLongTimeoutMs));
  const Clock::time_point start = Clock::now();
  // (At most kFallbackLookMs: SDL's own wait is cut at that.)
  EXPECT_FALSE(wakeup.next_event(event, 20)) << "nothing more to wake for";
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(15)) << "the second wait ran to its timeout";
}

TEST_P(WindowWakeupTest, AnEventWaitingIsTakenBeforeAnyWait) {
  hosts::WindowWakeup wakeup(event_type_, -1);
  if (on_display()) wakeup.wait_on_display(display_[0], nullptr);
  SDL_Event sent{};
  sent.type = SDL_RegisterEvents(1);  // another type than the wake-up's
  sent.user.code = 7;
  ASSERT_EQ(SDL_PushEvent(&sent), 1);
  SDL_Event event;
  ASSERT_TRUE(wakeup.next_event(event, kLongTimeoutMs));
  EXPECT_EQ(event.type, sent.type);
  EXPECT_EQ(event.user.code, 7);
}

// The window thread's wait on the display (a pipe stands for the X
// connection).
class WindowWakeupOnDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    ASSERT_EQ(pipe(display_), 0);
  }
  void TearDown() override {
    close(display_[0]);
    close(display_[1]);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }

  int display_[2] = {-1, -1};
};

// The display's descriptor turning readable ends the wait too: its events
// are then read by SDL (none here, as a pipe is no X connection).
TEST_F(WindowWakeupOnDisplayTest, TheDisplaysDescriptorEndsTheWait) {
  hosts::WindowWakeup wakeup(SDL_RegisterEvents(1), -1);
  wakeup.wait_on_display(display_[0], nullptr);
  std::thread server([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    static_cast<void>(write(display_[1], "x", 1));
  });
  const Clock::time_point start = Clock::now();
  SDL_Event event;
  static_cast<void>(wakeup.next_event(event, kLongTimeoutMs));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongTimeoutMs / 2));
  server.join();
}

// On the display the window thread waits with no timeout: nothing but a
// wake-up, an event or a stop signal ends the wait, however long it lasts.
TEST_F(WindowWakeupOnDisplayTest, WithoutATimeoutOnlyAWakeUpEndsTheWait) {
  hosts::WindowWakeup wakeup(SDL_RegisterEvents(1), -1);
  wakeup.wait_on_display(display_[0], nullptr);
  std::atomic<bool> ended{false};
  std::thread window([&] {
    SDL_Event event;
    static_cast<void>(wakeup.next_event(event, hosts::WindowWakeup::kNoTimeout));
    ended.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_FALSE(ended.load()) << "the wait ended by itself";
  wakeup.frame_ready();
  window.join();
  EXPECT_TRUE(wakeup.take_frame());
}

// A stop signal writes into its descriptor on whichever thread it meets;
// the wait ends at once, and so does every later one.
TEST_F(WindowWakeupOnDisplayTest, TheStopSignalsDescriptorEndsEveryWaitFromThenOn) {
  int stop[2];
  ASSERT_EQ(pipe(stop), 0);
  hosts::WindowWakeup wakeup(SDL_RegisterEvents(1), stop[0]);
  wakeup.wait_on_display(display_[0], nullptr);
  std::thread handler([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    static_cast<void>(write(stop[1], "s", 1));
  });
  SDL_Event event;
  const Clock::time_point start = Clock::now();
  EXPECT_FALSE(wakeup.next_event(event, hosts::WindowWakeup::kNoTimeout));
  handler.join();
  EXPECT_FALSE(wakeup.next_event(event, hosts::WindowWakeup::kNoTimeout)) << "the second wait";
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kLongTimeoutMs / 2));
  EXPECT_FALSE(wakeup.take_frame());
  close(stop[0]);
  close(stop[1]);
}

// Xlib's queue is looked at before each wait: an event that it read earlier
// (while a reply was waited for) has SDL read the connection at once rather
// than wait for the descriptor, which that event will never make readable.
TEST_F(WindowWakeupOnDisplayTest, XlibsQueueIsLookedAtBeforeEachWait) {
  hosts::WindowWakeup wakeup(SDL_RegisterEvents(1), -1);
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

INSTANTIATE_TEST_SUITE_P(Waits, WindowWakeupTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "OnTheDisplay" : "InSdl";
                         });

}  // namespace

#include "page/web_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "devices/vga_timing.h"
#include "services/bios_keyboard.h"
#include "services/pc.h"

namespace {

using machine::EmuTime;
using machine::kMillisecond;

// The page's clock as the browser keeps it: a sleep returns control after
// the time asked for, plus however late the timer fires.
class FakeClock final : public hosts::BrowserClock {
 public:
  [[nodiscard]] double now_ms() const override { return now; }
  void sleep_ms(unsigned ms) override {
    sleeps.push_back(ms);
    now += ms + timer_lateness_ms;
    if (on_sleep) on_sleep();  // what the page's event loop does meanwhile
  }

  double now = 1000.0;  // the page has been open for a while
  double timer_lateness_ms = 0;
  std::vector<unsigned> sleeps;
  std::function<void()> on_sleep;
};

double ms_of(EmuTime t) { return static_cast<double>(t) / static_cast<double>(kMillisecond); }

TEST(WebHostTest, AWaitSleepsWholeMillisecondsToItsTargetAndReachesIt) {
  FakeClock clock;
  hosts::WebHost host(clock);
  const EmuTime target = 14 * kMillisecond + kMillisecond / 4;
  EXPECT_EQ(host.wait_until(0, target), target);
  EXPECT_EQ(clock.sleeps, std::vector<unsigned>{15});
}

// Browser timers may fire a little before the page's clock says they are
// due; the wait must still end at its target, where the headless runner
// would take a key, and not somewhere before it.
TEST(WebHostTest, AnEarlyTimerDoesNotEndAWaitBeforeItsTarget) {
  FakeClock clock;
  clock.timer_lateness_ms = -0.5;
  hosts::WebHost host(clock);
  const EmuTime target = 14 * kMillisecond + 9 * kMillisecond / 10;
  EXPECT_EQ(host.wait_until(0, target), target);
  EXPECT_GE(clock.now - 1000.0, ms_of(target));
  EXPECT_EQ(clock.sleeps.size(), 2U);
}

TEST(WebHostTest, AWaitWhoseTargetHasPassedDoesNotSleep) {
  FakeClock clock;
  hosts::WebHost host(clock);
  clock.now += 20;
  EXPECT_EQ(host.wait_until(0, 10 * kMillisecond), 10 * kMillisecond);
  EXPECT_TRUE(clock.sleeps.empty());
}

// Browser timers fire late, by 4 ms and more; the frames must still come at
// the display's rate on average, not at a rate slowed by every late timer.
TEST(WebHostTest, LateTimersDoNotSlowEmulatedTime) {
  FakeClock clock;
  clock.timer_lateness_ms = 4;
  const double start = clock.now;
  hosts::WebHost host(clock);
  EmuTime now = 0;
  constexpr std::uint64_t kFrames = 700;
  for (std::uint64_t frame = 1; frame <= kFrames; ++frame) {
    const EmuTime retrace = machine::vga_timing::retrace_start(frame);
    while (now < retrace) now = host.wait_until(now, retrace);
    host.keep_pace(now);
  }
  const double clock_span = clock.now - start;
  EXPECT_NEAR(clock_span, ms_of(now), 1.0 + clock.timer_lateness_ms);
}

TEST(WebHostTest, AMachineAheadOfTheClockIsHeldBack) {
  FakeClock clock;
  hosts::WebHost host(clock);
  host.keep_pace(kMillisecond);  // within the lead allowed
  EXPECT_TRUE(clock.sleeps.empty());
  host.keep_pace(6 * kMillisecond);
  ASSERT_EQ(clock.sleeps.size(), 1U);
  EXPECT_GE(clock.now - 1000.0, 6.0);
}

// A long stretch without waits must not freeze the page: the browser gets
// control back now and then, to draw and to take keys.
TEST(WebHostTest, ABusyMachineGivesTheBrowserControlBackOften) {
  FakeClock clock;
  hosts::WebHost host(clock);
  double last_sleep_at = clock.now;
  double longest_busy = 0;
  for (EmuTime now = 0; now < 1000 * kMillisecond; now += kMillisecond) {
    clock.now += 1.0;  // the machine works as fast as the clock goes
    const std::size_t sleeps = clock.sleeps.size();
    host.keep_pace(now);
    if (clock.sleeps.size() != sleeps) {
      longest_busy = std::max(longest_busy, clock.now - last_sleep_at);
      last_sleep_at = clock.now;
    }
  }
  EXPECT_GT(clock.sleeps.size(), 10U);
  EXPECT_LE(longest_busy, 60.0);
}

// A hidden tab runs its timers once a second: when it comes back, emulated
// time goes on from where it stood instead of running through the lost time.
TEST(WebHostTest, ALongStallIsForgivenNotCaughtUp) {
  FakeClock clock;
  hosts::WebHost host(clock);
  clock.now += 1000;
  host.keep_pace(kMillisecond);
  const EmuTime retrace = 15 * kMillisecond;
  host.wait_until(kMillisecond, retrace);
  ASSERT_FALSE(clock.sleeps.empty());
  EXPECT_GE(clock.sleeps.back(), 13U);
}

// A hidden tab pauses the run: while paused no emulated time passes however
// long the page waits, and afterwards the machine goes on from where it
// stood, without running through the paused time.
TEST(WebHostTest, APausedRunStandsStillAndGoesOnWhereItStood) {
  FakeClock clock;
  hosts::WebHost host(clock);
  EmuTime now = host.wait_until(0, 10 * kMillisecond);
  host.set_paused(true);
  const double paused_at = clock.now;
  std::size_t sleeps = clock.sleeps.size();
  // The page unpauses it from its event loop after a minute of sleeps.
  clock.on_sleep = [&] {
    if (clock.now - paused_at >= 60'000) host.set_paused(false);
  };
  now = host.wait_until(now, 20 * kMillisecond);
  EXPECT_EQ(now, 20 * kMillisecond);
  EXPECT_GE(clock.now - paused_at, 60'000.0);
  EXPECT_GT(clock.sleeps.size() - sleeps, 100U);
  // Going on: the next frame's wait is a frame long, not a minute short.
  clock.on_sleep = nullptr;
  sleeps = clock.sleeps.size();
  const double resumed_at = clock.now;
  host.keep_pace(now);
  EXPECT_EQ(host.wait_until(now, 30 * kMillisecond), 30 * kMillisecond);
  EXPECT_NEAR(clock.now - resumed_at, 10.0, 1.0);
}

// Paused between waits, the machine stops at its next pacing point.
TEST(WebHostTest, APausedMachineSleepsAtItsNextPacingPoint) {
  FakeClock clock;
  hosts::WebHost host(clock);
  host.set_paused(true);
  int wakes = 0;
  clock.on_sleep = [&] {
    if (++wakes == 5) host.set_paused(false);
  };
  host.keep_pace(0);
  EXPECT_EQ(wakes, 5);
  EXPECT_FALSE(host.paused());
}

// A key reaches the BIOS at the first service point of the next retrace,
// where a replay of the key log types it, and is logged with that retrace.
TEST(WebHostTest, KeysReachTheBiosAtTheNextRetraceAndAreLogged) {
  FakeClock clock;
  hosts::WebHost host(clock);
  machine::Pc pc(host, machine::FileLookup{});
  host.retrace_began(6, pc);
  host.push_key(0x1E61);
  host.push_key(0x3920);
  host.feed_keys(pc.keyboard, true);
  EXPECT_TRUE(pc.keyboard.empty());
  host.retrace_began(7, pc);
  host.feed_keys(pc.keyboard, false);
  EXPECT_EQ(pc.keyboard.take_enhanced(), 0x1E61);
  EXPECT_EQ(pc.keyboard.take_enhanced(), 0x3920);
  const std::vector<hosts::ScriptKey> log = {{0x1E61, 7}, {0x3920, 7}};
  EXPECT_EQ(host.key_log(), log);
}

TEST(WebHostTest, TheNewestFrameIsOfferedOnceForEachRetrace) {
  FakeClock clock;
  hosts::WebHost host(clock);
  machine::Pc pc(host, machine::FileLookup{});
  EXPECT_EQ(host.frame_if_newer(0), nullptr);
  host.retrace_began(3, pc);
  ASSERT_NE(host.frame_if_newer(2), nullptr);
  EXPECT_EQ(host.frame_if_newer(2)->retrace, 3U);
  EXPECT_EQ(host.frame_if_newer(3), nullptr);
}

}  // namespace

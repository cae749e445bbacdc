#include "window/window_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "devices/memory_map.h"
#include "devices/vga_timing.h"
#include "services/bios_keyboard.h"
#include "services/pc.h"

namespace {

using machine::EmuTime;
using machine::kMillisecond;
using machine::kSecond;

// As the replay of the key log types them: at the next retrace.
TEST(WindowHostTest, KeysReachTheBiosBufferAtTheNextRetraceInTheirOrder) {
  hosts::WindowHost host;
  machine::Pc pc(host, machine::FileLookup{});
  host.push_key(0x1E61);
  host.push_key(0x3920);
  host.feed_keys(pc.keyboard, false);
  EXPECT_TRUE(pc.keyboard.empty());
  pc.idle_step(machine::vga_timing::retrace_start(1));
  EXPECT_EQ(pc.keyboard.take_enhanced(), 0x1E61);
  EXPECT_EQ(pc.keyboard.take_enhanced(), 0x3920);
  const std::vector<hosts::ScriptKey> log = {{0x1E61, 1}, {0x3920, 1}};
  EXPECT_EQ(host.key_log(), log);
}

TEST(WindowHostTest, AWaitEndsAtItsTargetOnceTheClockHasPassedIt) {
  hosts::WindowHost host;
  EXPECT_EQ(host.wait_until(0, kMillisecond), kMillisecond);
}

// A wait that a key cut short would put the program's next steps at other
// emulated times than the replay's.
TEST(WindowHostTest, AKeyDoesNotEndAWait) {
  hosts::WindowHost host;
  host.push_key(0x1C0D);
  EXPECT_EQ(host.wait_until(0, 20 * kMillisecond), 20 * kMillisecond);
}

TEST(WindowHostTest, AQuitRequestWakesAWaitingMachine) {
  hosts::WindowHost host;
  EmuTime reached = -1;
  std::thread machine([&] { reached = host.wait_until(0, 10 * kSecond); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // most likely asleep by now
  host.request_quit();
  machine.join();
  EXPECT_TRUE(host.quit_requested());
  EXPECT_LT(reached, kSecond);
}

// After the host was suspended, emulated time goes on from where it stood
// instead of running through the lost time: a wait then takes its time.
TEST(WindowHostTest, ALongStallIsForgivenNotCaughtUp) {
  hosts::WindowHost host;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.keep_pace(kMillisecond);
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(host.wait_until(kMillisecond, 30 * kMillisecond), 30 * kMillisecond);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
}

TEST(WindowHostTest, ARetraceLeavesItsPictureForTheWindow) {
  hosts::WindowHost host;
  int ready_calls = 0;
  host.set_frame_ready([&] { ++ready_calls; });
  machine::Pc pc(host, machine::FileLookup{});
  hosts::DisplayFrame frame;
  EXPECT_FALSE(host.take_frame_if_newer(0, frame));
  pc.memory.write8(machine::memory_map::kTextMemory, 'K');
  pc.idle_step(machine::vga_timing::retrace_start(1));
  EXPECT_EQ(ready_calls, 1);
  ASSERT_TRUE(host.take_frame_if_newer(0, frame));
  EXPECT_EQ(frame.screen[0], 'K');
  EXPECT_FALSE(host.take_frame_if_newer(frame.retrace, frame));
}

// A 60 Hz display is given the pictures of 6 retraces in 7, a faster one
// all of them.
TEST(WindowHostTest, TheWindowIsGivenOnlyThePicturesItsDisplayCanShow) {
  for (const int display_hz : {60, 144}) {
    hosts::WindowHost host;
    host.set_display_refresh(display_hz);
    std::vector<std::uint64_t> announced;
    std::uint64_t retrace = 0;
    host.set_frame_ready([&] { announced.push_back(retrace); });
    machine::Pc pc(host, machine::FileLookup{});
    constexpr std::uint64_t kRetraces = 701;  // 10 s
    for (retrace = 1; retrace <= kRetraces; ++retrace) host.retrace_began(retrace, pc);
    EXPECT_NEAR(static_cast<double>(announced.size()), display_hz == 60 ? 600 : 701, 1)
        << display_hz << " Hz";
    std::uint64_t largest_step = 0;
    for (std::size_t i = 1; i < announced.size(); ++i) {
      largest_step = std::max(largest_step, announced[i] - announced[i - 1]);
    }
    EXPECT_EQ(largest_step, display_hz == 60 ? 2U : 1U) << display_hz << " Hz";
  }
}

// How far emulated time `t` is ahead of the host's clock.
machine::EmuTime lead_over_clock(const hosts::WindowHost& host, EmuTime t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(host.host_time_of(t) -
                                                              std::chrono::steady_clock::now())
      .count();
}

// At 60 Hz one retrace in 7 is not shown: the wait for it does not sleep,
// so that the machine wakes once for each picture shown, and runs that
// retrace, and the service points after it, ahead of the clock, by no more
// than the bound. A shown retrace never begins before its time.
TEST(WindowHostTest, AtSixtyHertzARetraceNotShownRunsWithTheOneBeforeIt) {
  hosts::WindowHost host;
  host.set_display_refresh(60);
  bool shown = false;
  host.set_frame_ready([&shown] { shown = true; });
  machine::Pc pc(host, machine::FileLookup{});
  int not_shown = 0;
  int ran_ahead = 0;
  EmuTime now = 0;
  for (std::uint64_t retrace = 1; retrace <= 22; ++retrace) {
    const EmuTime start = machine::vga_timing::retrace_start(retrace);
    ASSERT_EQ(host.wait_until(now, start), start);
    const EmuTime lead = lead_over_clock(host, start);
    EXPECT_LE(lead, hosts::WindowHost::kRunAhead) << retrace;
    shown = false;
    host.retrace_began(retrace, pc);
    // A service point in the frame's work, as the frame loop's port writes.
    now = start + kMillisecond;
    host.keep_pace(now);
    if (shown) {
      EXPECT_LE(lead, 0) << "retrace " << retrace << " is shown: it begins on time";
      continue;
    }
    ++not_shown;
    if (lead_over_clock(host, now) > 0) ++ran_ahead;  // not held back
  }
  EXPECT_GE(not_shown, 3) << "one in 7";
  EXPECT_GE(ran_ahead, 1) << "the waits for retraces not shown slept";
}

// Beyond the bound the machine is held back, to the bound.
TEST(WindowHostTest, RunningAheadStopsAtItsBound) {
  hosts::WindowHost host;
  host.set_display_refresh(60);
  machine::Pc pc(host, machine::FileLookup{});
  // Retrace 1 is shown (the first always is), the next 5 too; the 7th is not.
  EmuTime now = 0;
  for (std::uint64_t retrace = 1; retrace <= 6; ++retrace) {
    now = machine::vga_timing::retrace_start(retrace);
    ASSERT_EQ(host.wait_until(now - kMillisecond, now), now);
    host.retrace_began(retrace, pc);
  }
  // Emulated time just short of retrace 7, which is not shown: no sleep.
  const EmuTime before_seventh = machine::vga_timing::retrace_start(7) - kMillisecond;
  ASSERT_EQ(host.wait_until(now, before_seventh), before_seventh);
  const EmuTime far = before_seventh + hosts::WindowHost::kRunAhead;
  host.keep_pace(far);
  EXPECT_LE(lead_over_clock(host, far), hosts::WindowHost::kRunAhead) << "held back to the bound";
}

// The program resets the card before its frame loop when it plays sound:
// a frame loop (key polls in mode 13h) that begins with the card never reset
// means the sound was declined, and the window may close its audio device.
// The questions' key polls, in text mode, say nothing yet.
TEST(WindowHostTest, AFrameLoopBegunWithTheCardNeverResetFindsTheSoundUnusedOnce) {
  for (const bool reset : {false, true}) {
    hosts::WindowHost host;
    int unused_calls = 0;
    host.set_sound_unused([&] { ++unused_calls; });
    machine::Pc pc(host, machine::FileLookup{}, {machine::SoundCardKind::present, nullptr});
    host.feed_keys(pc.keyboard, true);
    pc.idle_step(machine::vga_timing::retrace_start(1));
    EXPECT_EQ(unused_calls, 0) << "at the questions";
    pc.vga.set_mode(machine::Vga::kGraphicsMode);
    if (reset) {
      const EmuTime now = machine::vga_timing::retrace_start(1);
      pc.sound_blaster.write_port(machine::SoundBlaster::kResetPort, 1, now);
      pc.sound_blaster.write_port(machine::SoundBlaster::kResetPort, 0, now);
    }
    pc.idle_step(machine::vga_timing::retrace_start(2));
    EXPECT_EQ(unused_calls, 0) << "in mode 13h before the frame loop";
    host.feed_keys(pc.keyboard, true);
    pc.idle_step(machine::vga_timing::retrace_start(3));
    pc.idle_step(machine::vga_timing::retrace_start(4));
    EXPECT_EQ(unused_calls, reset ? 0 : 1) << (reset ? "the card was reset" : "the card was never reset");
  }
}

}  // namespace

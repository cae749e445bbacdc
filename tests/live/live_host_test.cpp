#include "window/live_host.h"

#include <gtest/gtest.h>

#include <thread>

#include "devices/memory_map.h"
#include "devices/vga_timing.h"
#include "services/bios_keyboard.h"
#include "services/pc.h"

namespace {

using emu::EmuTime;
using emu::kMillisecond;
using emu::kSecond;

TEST(LiveHostTest, KeysReachTheBiosBufferInTheirOrder) {
  hosts::LiveHost host;
  emu::PhysicalMemory memory;
  emu::BiosKeyboard keyboard(memory);
  host.push_key(0x1E61);
  host.push_key(0x3920);
  host.feed_keys(keyboard, false);
  EXPECT_EQ(keyboard.take_enhanced(), 0x1E61);
  EXPECT_EQ(keyboard.take_enhanced(), 0x3920);
  EXPECT_TRUE(keyboard.empty());
}

TEST(LiveHostTest, AWaitEndsAtItsTargetOnceTheClockHasPassedIt) {
  hosts::LiveHost host;
  EXPECT_EQ(host.wait_until(0, kMillisecond), kMillisecond);
}

TEST(LiveHostTest, AWaitingKeyEndsAWaitAtOnce) {
  hosts::LiveHost host;
  host.push_key(0x1C0D);
  const EmuTime reached = host.wait_until(0, 10 * kSecond);
  EXPECT_LT(reached, kSecond);
}

TEST(LiveHostTest, AQuitRequestWakesAWaitingMachine) {
  hosts::LiveHost host;
  EmuTime reached = -1;
  std::thread machine([&] { reached = host.wait_until(0, 10 * kSecond); });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));  // most likely asleep by now
  host.request_quit();
  machine.join();
  EXPECT_TRUE(host.quit_requested());
  EXPECT_LT(reached, kSecond);
}

// After the host was suspended, emulated time goes on from where it stood
// instead of running through the lost time.
TEST(LiveHostTest, ALongStallIsForgivenNotCaughtUp) {
  hosts::LiveHost host;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  host.keep_pace(kMillisecond);
  host.push_key(0x011B);  // ends the next wait at once, at the clock's time
  const EmuTime reached = host.wait_until(kMillisecond, 100 * kMillisecond);
  EXPECT_LT(reached, 50 * kMillisecond);
}

TEST(LiveHostTest, EachRetraceLeavesItsPictureForTheWindow) {
  hosts::LiveHost host;
  int ready_calls = 0;
  host.set_frame_ready([&] { ++ready_calls; });
  emu::Pc pc(host, emu::FileLookup{});
  hosts::DisplayFrame frame;
  EXPECT_FALSE(host.take_frame_if_newer(0, frame));
  pc.memory.write8(emu::memory_map::kTextMemory, 'K');
  pc.idle_step(emu::vga_timing::retrace_start(1));
  EXPECT_EQ(ready_calls, 1);
  ASSERT_TRUE(host.take_frame_if_newer(0, frame));
  EXPECT_EQ(frame.screen[0], 'K');
  EXPECT_FALSE(host.take_frame_if_newer(frame.retrace, frame));
}

}  // namespace

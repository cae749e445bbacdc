// A run with keys that come in as from a live keyboard, at any moment of a
// frame, and the headless replay of its key log: the same display at every
// retrace, the same sound, the same exit code.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "headless/headless_host.h"
#include "services/pc.h"
#include "services/pc_keys.h"
#include "shared/demo_machine.h"
#include "shared/display_frame.h"
#include "shared/key_script.h"
#include "shared/retrace_keys.h"
#include "support/audio_recorder.h"
#include "support/test_machine.h"

namespace {

using machine::EmuTime;
using machine::kMillisecond;

std::uint64_t digest_of(const machine::Pc& pc) {
  hosts::DisplayFrame frame;
  hosts::capture_display(pc, frame);
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  const auto add = [&hash](std::uint8_t byte) { hash = (hash ^ byte) * 0x100000001B3ULL; };
  add(frame.mode);
  add(frame.cursor_column);
  add(frame.cursor_row);
  for (std::size_t i = 0; i < frame.screen_bytes(); ++i) add(frame.screen[i]);
  for (const std::uint8_t value : frame.dac) add(value);
  return hash;
}

struct TimedKey {
  std::uint16_t code;
  EmuTime at;
  // Handed in right behind the program's next look at the keyboard: where
  // a key that went into the buffer at once would be seen a frame later
  // than in the replay.
  bool behind_a_poll = false;
};

// Hands its keys in as a window thread would, at any moment: a few service
// points after its time, or right behind a key poll, so that keys also come
// in the midst of the program's work of a frame; and types them as the live
// hosts do.
class LiveLikeHost final : public machine::Host {
 public:
  explicit LiveLikeHost(std::vector<TimedKey> keys) : keys_(std::move(keys)) {}

  EmuTime wait_until(EmuTime /*now*/, EmuTime target) override { return target; }
  void keep_pace(EmuTime now) override { hand_in_due(now); }
  void retrace_began(std::uint64_t number, machine::Pc& pc) override {
    digests.push_back(digest_of(pc));
    if (number >= kLastRetrace) throw machine::RunStopped{machine::RunStopped::Reason::frame_limit};
    typed_.retrace_began(number);
  }
  void feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) override {
    typed_.type_due(keyboard);
    polled_ = polled_ || (program_asks && armed_);
  }
  [[nodiscard]] bool keys_exhausted() const override { return false; }
  [[nodiscard]] bool quit_requested() const override { return false; }
  void console_output(std::string_view /*text*/) override {}

  [[nodiscard]] const std::vector<hosts::ScriptKey>& log() const { return typed_.log(); }

  static constexpr std::uint64_t kLastRetrace = 5000;
  std::vector<std::uint64_t> digests;

 private:
  void hand_in_due(EmuTime now) {
    if (next_ == keys_.size() || keys_[next_].at > now) return;
    if (keys_[next_].behind_a_poll) {
      armed_ = true;
      if (!polled_) return;
      delay_ = 1;
    } else if (delay_ == 0) {
      lcg_ = lcg_ * 1103515245u + 12345u;
      delay_ = 1 + (lcg_ >> 16) % 24;
    }
    if (--delay_ != 0) return;
    ASSERT_TRUE(typed_.hand_in(keys_[next_].code));
    ++next_;
    armed_ = false;
    polled_ = false;
  }

  std::vector<TimedKey> keys_;
  std::size_t next_ = 0;
  std::uint32_t delay_ = 0;
  bool armed_ = false;
  bool polled_ = false;
  std::uint32_t lcg_ = 777;
  hosts::RetraceKeys typed_;
};

// Sound and shading on, the running demo, the closing picture, the credits
// with a burst of keys inside one frame, and the two replies.
std::vector<TimedKey> keys_of_a_session() {
  std::vector<TimedKey> keys;
  // Odd offsets, so that the keys land at every kind of moment of a frame.
  std::uint32_t lcg = 12345;
  EmuTime t = 0;
  const auto after = [&](EmuTime gap, std::uint16_t code, bool behind_a_poll = false) {
    lcg = lcg * 1103515245u + 12345u;
    t += gap + static_cast<EmuTime>(lcg % 13'000'000u);
    keys.push_back({code, t, behind_a_poll});
  };
  for (const char c : {'y', '7', '2', 'y'}) after(300 * kMillisecond, *machine::pc_keys::from_character(c));
  after(3000 * kMillisecond, machine::pc_keys::kSpace, true);
  after(800 * kMillisecond, *machine::pc_keys::from_character('x'), true);
  for (int i = 0; i < 12; ++i)
    after(i % 4 == 0 ? 150 * kMillisecond : 0, machine::pc_keys::function_key(1 + i));
  for (int i = 0; i < 6; ++i) after(90 * kMillisecond, machine::pc_keys::kDown);
  return keys;
}

TEST(KeyLogReplayTest, TheReplayOfALiveRunShowsAndPlaysTheSame) {
  LiveLikeHost live(keys_of_a_session());
  test::AudioRecorder live_sound;
  int live_exit = -1;
  {
    hosts::DemoMachine machine(live, test::demo_data_file(), {machine::SoundCardKind::present, &live_sound});
    live_exit = machine.run();
  }
  ASSERT_EQ(live_exit, 0) << "the second reply ends the program";
  ASSERT_EQ(live.log().size(), 4u + 2u + 12u + 6u);
  ASSERT_GT(live_sound.samples.size(), 20'000u) << "the music played";

  hosts::KeyScript logged;
  logged.keys = live.log();
  logged.card = machine::SoundCardKind::present;
  hosts::KeyScriptError error;
  const auto script = hosts::parse_key_script(hosts::format_key_script(logged), error);
  ASSERT_TRUE(script) << error.reason;

  hosts::HeadlessHost replay(*script, LiveLikeHost::kLastRetrace);
  std::vector<std::uint64_t> replay_digests;
  replay.set_retrace_observer([&replay_digests](std::uint64_t /*retrace*/, machine::Pc& pc) {
    replay_digests.push_back(digest_of(pc));
  });
  test::AudioRecorder replay_sound;
  replay.add_audio_observer([&replay_sound](const machine::AudioBlock& block) { replay_sound.play(block); });
  hosts::DemoMachine machine(replay, test::demo_data_file(), {*script->card, &replay});
  EXPECT_EQ(machine.run(), live_exit);

  ASSERT_EQ(replay_digests.size(), live.digests.size());
  for (std::size_t i = 0; i < live.digests.size(); ++i) {
    ASSERT_EQ(replay_digests[i], live.digests[i]) << "the display differs at retrace " << i + 1;
  }
  EXPECT_EQ(replay_sound.samples, live_sound.samples);
  ASSERT_EQ(replay_sound.blocks.size(), live_sound.blocks.size());
  for (std::size_t i = 0; i < live_sound.blocks.size(); ++i) {
    EXPECT_EQ(replay_sound.blocks[i].start, live_sound.blocks[i].start) << "block " << i;
  }
}

}  // namespace

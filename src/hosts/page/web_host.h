#pragma once

#include <cstdint>
#include <vector>

#include "page/browser_clock.h"
#include "page/page_prompt.h"
#include "services/host.h"
#include "shared/display_frame.h"
#include "shared/real_time_pacer.h"
#include "shared/retrace_keys.h"

namespace hosts {

// The host of a run in a web page. There is one thread: the emulated PC runs
// on the browser's main thread and gives control back to the browser in
// every wait. Emulated time follows the page's clock; keys come in from the
// page's key handler between the PC's steps, and the page takes the newest
// picture at each of its own refreshes.
class WebHost final : public machine::Host {
 public:
  // How the run kept pace, for measuring it.
  struct Stats {
    std::uint64_t retraces = 0;
    // Key polls made in mode 13h (one per pass of a frame loop), and the
    // page-clock time between the first and the last of them.
    std::uint64_t graphics_polls = 0;
    double graphics_span_ms = 0;
  };

  explicit WebHost(BrowserClock& clock);

  // From the page's key handler. The key reaches the machine at the next
  // retrace, where a replay of the key log types it too.
  void push_key(std::uint16_t code);
  // Every key the machine has taken so far, with its retrace.
  [[nodiscard]] const std::vector<ScriptKey>& key_log() const { return keys_.log(); }
  // The newest picture, when it began at a retrace later than `seen`.
  [[nodiscard]] const DisplayFrame* frame_if_newer(std::uint64_t seen) const;
  [[nodiscard]] const Stats& stats() const { return stats_; }
  // What the program waited for in the frame before the newest picture.
  [[nodiscard]] const PagePrompt& prompt() const { return prompt_; }
  // While the tab is hidden: emulated time stands still, and the machine
  // sleeps at its next wait or pacing point until it goes on from there.
  void set_paused(bool paused);
  [[nodiscard]] bool paused() const { return paused_; }
  // The program has ended: the screen as it stands is the last picture.
  void program_ended(machine::Pc& pc);

  machine::EmuTime wait_until(machine::EmuTime now, machine::EmuTime target) override;
  void keep_pace(machine::EmuTime now) override;
  void retrace_began(std::uint64_t number, machine::Pc& pc) override;
  void feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) override;
  [[nodiscard]] bool keys_exhausted() const override { return false; }
  [[nodiscard]] bool quit_requested() const override { return false; }
  void console_output(std::string_view /*text*/) override {}

 private:
  [[nodiscard]] machine::EmuTime emulated_now() const;
  void sleep_until(machine::EmuTime t);
  void count_graphics_poll();
  void sleep_while_paused();

  BrowserClock& clock_;
  // Emulated time 0 on the page's clock.
  double origin_ms_;
  // When control last went back to the browser.
  double last_yield_ms_;
  RealTimePacer pacer_;

  RetraceKeys keys_;
  DisplayFrame latest_;

  bool graphics_mode_ = false;
  bool asked_ = false;  // the program asked the keyboard since the last retrace
  PagePrompt prompt_;
  bool paused_ = false;
  double paused_at_ms_ = 0;
  double first_graphics_poll_ms_ = 0;
  Stats stats_;
};

}  // namespace hosts

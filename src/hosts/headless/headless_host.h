#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devices/audio_sink.h"
#include "services/host.h"
#include "shared/key_script.h"

namespace hosts {

// A host without window or sound on a virtual clock: waits take no time,
// keys come from a script, and the run stops at a retrace limit. As the
// machine's AudioSink it hands every block the sound card played to its
// audio observers (a WAV file, a video's sound track).
class HeadlessHost final : public machine::Host, public machine::AudioSink {
 public:
  using RetraceObserver = std::function<void(std::uint64_t retrace, machine::Pc& pc)>;
  using ConsoleSink = std::function<void(std::string_view text)>;
  using AudioObserver = std::function<void(const machine::AudioBlock& block)>;

  HeadlessHost(KeyScript script, std::uint64_t frame_limit);

  // Called at the start of every retrace, before the limit is checked.
  void set_retrace_observer(RetraceObserver observer) { retrace_observer_ = std::move(observer); }
  void set_console_sink(ConsoleSink sink) { console_sink_ = std::move(sink); }
  // Called with each block of samples the card played, in order.
  void add_audio_observer(AudioObserver observer) { audio_observers_.push_back(std::move(observer)); }
  // Until this retrace, a program waiting for a key when the script has run
  // out keeps waiting (so that the screen can still be captured) instead of
  // stopping the run at once.
  void hold_until_retrace(std::uint64_t retrace) { hold_until_ = retrace; }

  machine::EmuTime wait_until(machine::EmuTime now, machine::EmuTime target) override;
  void keep_pace(machine::EmuTime now) override;
  void retrace_began(std::uint64_t number, machine::Pc& pc) override;
  void feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) override;
  [[nodiscard]] bool keys_exhausted() const override;
  // A signal number written here (by a signal handler) stops the run at the
  // next service point.
  void set_stop_signal(const std::atomic<int>* signal) { stop_signal_ = signal; }
  [[nodiscard]] bool quit_requested() const override {
    return stop_signal_ != nullptr && stop_signal_->load() != 0;
  }
  void console_output(std::string_view text) override;
  void play(const machine::AudioBlock& block) override;

 private:
  const std::atomic<int>* stop_signal_ = nullptr;
  KeyScript script_;
  std::size_t next_key_ = 0;
  std::uint64_t frame_limit_;
  std::uint64_t retraces_ = 0;
  std::uint64_t hold_until_ = 0;
  RetraceObserver retrace_observer_;
  ConsoleSink console_sink_;
  std::vector<AudioObserver> audio_observers_;
};

}  // namespace hosts

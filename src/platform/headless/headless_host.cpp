#include "platform/headless/headless_host.h"

#include "platform/bios_keyboard.h"

namespace emu {

HeadlessHost::HeadlessHost(KeyScript script, std::uint64_t frame_limit)
    : script_(std::move(script)), frame_limit_(frame_limit) {}

EmuTime HeadlessHost::wait_until(EmuTime /*now*/, EmuTime target) { return target; }

void HeadlessHost::keep_pace(EmuTime /*now*/) {}

void HeadlessHost::retrace_began(std::uint64_t number, Pc& pc) {
  retraces_ = number;
  if (retrace_observer_) retrace_observer_(number, pc);
  if (number >= frame_limit_) throw RunStopped{RunStopped::Reason::frame_limit};
}

void HeadlessHost::feed_keys(BiosKeyboard& keyboard, bool program_asks) {
  while (next_key_ < script_.keys.size()) {
    const ScriptKey& key = script_.keys[next_key_];
    const bool due = key.at_retrace ? *key.at_retrace <= retraces_ : program_asks && keyboard.empty();
    if (!due) return;
    keyboard.type(key.code);
    ++next_key_;
    if (!key.at_retrace) return;  // one plain key per request
  }
}

bool HeadlessHost::keys_exhausted() const {
  return next_key_ >= script_.keys.size() && retraces_ >= hold_until_;
}

void HeadlessHost::console_output(std::string_view text) {
  if (console_sink_) console_sink_(text);
}

void HeadlessHost::play(const AudioBlock& block) {
  for (const AudioObserver& observer : audio_observers_) observer(block);
}

}  // namespace emu

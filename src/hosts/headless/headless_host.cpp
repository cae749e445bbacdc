#include "headless/headless_host.h"

#include "services/bios_keyboard.h"

namespace hosts {

HeadlessHost::HeadlessHost(KeyScript script, std::uint64_t frame_limit)
    : script_(std::move(script)), frame_limit_(frame_limit) {}

machine::EmuTime HeadlessHost::wait_until(machine::EmuTime /*now*/, machine::EmuTime target) {
  return target;
}

void HeadlessHost::keep_pace(machine::EmuTime /*now*/) {}

void HeadlessHost::retrace_began(std::uint64_t number, machine::Pc& pc) {
  retraces_ = number;
  if (retrace_observer_) retrace_observer_(number, pc);
  if (number >= frame_limit_) throw machine::RunStopped{machine::RunStopped::Reason::frame_limit};
}

void HeadlessHost::feed_keys(machine::BiosKeyboard& keyboard, bool program_asks) {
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

void HeadlessHost::play(const machine::AudioBlock& block) {
  for (const AudioObserver& observer : audio_observers_) observer(block);
}

}  // namespace hosts

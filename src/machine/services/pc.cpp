#include "services/pc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "devices/memory_map.h"
#include "devices/vga_timing.h"

namespace machine {

Pc::Pc(Host& host, FileLookup lookup, SoundCardSetup sound_card)
    : cpu(memory, pic),
      vga(memory),
      keyboard(memory),
      files(std::move(lookup)),
      dma(memory),
      sound_blaster(dma, pic),
      host_(host),
      sound_card_kind_(sound_card.kind) {
  ports.attach(InterruptController::kCommandPort, InterruptController::kMaskPort, pic);
  ports.attach(Vga::kDacReadIndex, Vga::kDacData, vga);
  ports.attach(Vga::kInputStatus, Vga::kInputStatus, vga);
  ports.attach(DmaController::kFirstPort, DmaController::kLastPort, dma);
  ports.attach(DmaController::kFirstPagePort, DmaController::kLastPagePort, dma);
  sound_blaster.set_sink(sound_card.sink);
  sound_blaster.set_timing(sound_card.kind == SoundCardKind::slow ? SoundBlaster::kSlowTiming
                                                                  : SoundBlaster::kPromptTiming);
  attach_device(sound_blaster);
  define_bios_routines();
}

void Pc::place_sound_card(std::uint16_t port, int irq) {
  ports.detach(sound_blaster);
  ports.detach(zero_ports_);
  const auto last = static_cast<std::uint16_t>(port + SoundBlaster::kPortSpan - 1);
  switch (sound_card_kind_) {
    case SoundCardKind::present:
    case SoundCardKind::slow:
      sound_blaster.set_irq(irq);
      ports.attach(port, last, sound_blaster);
      break;
    case SoundCardKind::zeros:
      ports.attach(port, last, zero_ports_);
      break;
    case SoundCardKind::absent:
      break;
  }
}

// The BIOS's routine for a hardware interrupt that nobody claimed: it masks
// the line (all but the timer and keyboard) and ends the interrupt, so that a
// stray request cannot repeat.
void Pc::unclaimed_irq_routine(void* context) {
  const auto* line = static_cast<const BiosIrqLine*>(context);
  Pc& pc = *line->pc;
  if (line->irq >= 2) {
    const auto line_bit = static_cast<std::uint8_t>(1u << line->irq);
    pc.out(InterruptController::kMaskPort, pc.in(InterruptController::kMaskPort) | line_bit);
  }
  pc.out(InterruptController::kCommandPort, InterruptController::kNonSpecificEoi);
}

void Pc::define_bios_routines() {
  for (int irq = 0; irq < 8; ++irq) {
    auto& line = bios_irq_lines_[static_cast<std::size_t>(irq)];
    line = {this, irq};
    const FarPointer address{memory_map::kBiosSegment, static_cast<std::uint16_t>(0xFF00 + 16 * irq)};
    cpu.define_routine(address, unclaimed_irq_routine, &line);
    cpu.set_vector(static_cast<std::uint8_t>(InterruptController::kVectorBase + irq), address);
  }
}

void Pc::attach_device(ScheduledDevice& device) {
  if (device_count_ == kMaxDevices) {
    std::fputs("kypsnow: too many scheduled devices\n", stderr);
    std::abort();
  }
  devices_[device_count_++] = &device;
}

ScheduledDevice* Pc::next_device(EmuTime& when) const {
  ScheduledDevice* earliest = nullptr;
  when = kNever;
  for (std::size_t i = 0; i < device_count_; ++i) {
    const EmuTime t = devices_[i]->next_event();
    if (t < when) {
      when = t;
      earliest = devices_[i];
    }
  }
  return earliest;
}

void Pc::settle() {
  if (host_.quit_requested()) throw RunStopped{RunStopped::Reason::host_quit};
  for (;;) {
    EmuTime device_time = kNever;
    ScheduledDevice* device = next_device(device_time);
    const EmuTime retrace_time = vga_timing::retrace_start(retraces_begun_ + 1);
    if (std::min(device_time, retrace_time) > now_) break;
    if (retrace_time <= device_time) {
      host_.retrace_began(++retraces_begun_, *this);
    } else {
      device->run_event(now_);
    }
  }
  for (std::size_t i = 0; i < device_count_; ++i) devices_[i]->catch_up(now_);
  host_.feed_keys(keyboard, false);
  cpu.deliver_pending();
  host_.keep_pace(now_);
}

void Pc::advance(EmuTime cost) { now_ += cost; }

EmuTime Pc::next_retrace_time() const { return vga_timing::retrace_start(vga_timing::frame_at(now_) + 1); }

std::uint8_t Pc::in(std::uint16_t port) {
  settle();
  const std::uint8_t value = ports.read(port, now_);
  advance(kPortAccessCost);
  return value;
}

void Pc::out(std::uint16_t port, std::uint8_t value) {
  settle();
  ports.write(port, value, now_);
  advance(kPortAccessCost);
  // A write can unmask a line or end an interrupt; what it lets through is
  // taken before the next instruction, as on the real CPU.
  cpu.deliver_pending();
}

void Pc::out_string(std::uint16_t port, std::span<const std::uint8_t> values) {
  settle();
  while (!values.empty()) {
    const EmuTime due = next_due();
    if (now_ >= due) {
      settle();
      continue;
    }
    // The bytes whose writes begin before anything falls due go out at once.
    const auto free_writes = static_cast<std::size_t>((due - now_ + kPortAccessCost - 1) / kPortAccessCost);
    const auto part = values.first(std::min(values.size(), free_writes));
    ports.write_string(port, part, now_, kPortAccessCost);
    advance(kPortAccessCost * static_cast<EmuTime>(part.size()));
    values = values.subspan(part.size());
  }
  cpu.deliver_pending();
}

EmuTime Pc::next_due() const {
  EmuTime device_time = kNever;
  static_cast<void>(next_device(device_time));
  return std::min(device_time, vga_timing::retrace_start(retraces_begun_ + 1));
}

void Pc::service_call() {
  settle();
  advance(kServiceCallCost);
}

void Pc::spend(EmuTime cost) {
  settle();
  advance(cost);
}

void Pc::idle_step(EmuTime target) {
  settle();
  if (now_ >= target) return;
  EmuTime device_time = kNever;
  static_cast<void>(next_device(device_time));
  const EmuTime step = std::min({target, device_time, next_retrace_time()});
  catch_up_before_waiting(step);
  now_ = std::clamp(host_.wait_until(now_, step), now_, step);
  settle();
}

// Until `step` the CPU runs nothing and no event falls due, so what the
// devices do continuously up to then (the card's samples) is already what it
// will be, and is handed on before the wait rather than after it: a live
// host's sound then never waits on the retrace, and needs less buffered.
// The devices stop short of `step` itself, where an event (the card's
// interrupt) is left to run in its order after the wait.
void Pc::catch_up_before_waiting(EmuTime step) {
  if (step - 1 <= now_) return;
  for (std::size_t i = 0; i < device_count_; ++i) devices_[i]->catch_up(step - 1);
}

}  // namespace machine

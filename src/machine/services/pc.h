#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "devices/cpu.h"
#include "devices/dma_controller.h"
#include "devices/emu_time.h"
#include "devices/interrupt_controller.h"
#include "devices/physical_memory.h"
#include "devices/port_bus.h"
#include "devices/scheduled_device.h"
#include "devices/sound_blaster.h"
#include "devices/vga.h"
#include "services/bios_keyboard.h"
#include "services/dos_files.h"
#include "services/host.h"

namespace machine {

// The sound card that the host gives the machine, and where its output goes.
// No audio output on the host: no card.
struct SoundCardSetup {
  SoundCardKind kind = SoundCardKind::absent;
  AudioSink* sink = nullptr;
};

// The emulated PC: memory, I/O ports, interrupt controller, CPU interrupt
// logic, VGA, BIOS keyboard buffer and DOS files, on one clock of emulated
// time. Everything runs on the calling thread. Time moves at service points
// (port accesses, BIOS and DOS calls, busy delays) and in idle waits; at each
// of them due retraces and device events are run, keys taken in, and
// pending interrupts delivered.
class Pc {
 public:
  Pc(Host& host, FileLookup lookup, SoundCardSetup sound_card = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  [[nodiscard]] EmuTime now() const { return now_; }
  [[nodiscard]] std::uint64_t retraces_begun() const { return retraces_begun_; }
  [[nodiscard]] Host& host() { return host_; }
  // When the retrace after the present moment begins.
  [[nodiscard]] EmuTime next_retrace_time() const;

  // A port access by the program, with its cost.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);
  // REP OUTSB: each byte to `port` in turn, each write with its cost; what
  // falls due between two writes (a retrace, a device's event, an interrupt)
  // is run there, as the CPU takes interrupts between the repetitions. For
  // ports of devices that raise no interrupt on a write.
  void out_string(std::uint16_t port, std::span<const std::uint8_t> values);

  // A BIOS or DOS call's fixed cost.
  void service_call();
  // A busy delay of `cost`, spent on the CPU.
  void spend(EmuTime cost);

  // Idles towards `target`: to the next retrace or device event before it.
  // Callers that wait for something loop on it and look again.
  void idle_step(EmuTime target);

  // The machine's own scheduling: runs what is due and delivers interrupts.
  void settle();

  void attach_device(ScheduledDevice& device);

  // The sound card's jumpers: it answers at ports `port` to `port` + 0Fh and
  // pulls line `irq`. The user's setup answers say where their card is, so
  // the machine puts it there.
  void place_sound_card(std::uint16_t port, int irq);

  PhysicalMemory memory;
  PortBus ports;
  InterruptController pic;
  Cpu cpu;
  Vga vga;
  BiosKeyboard keyboard;
  DosFiles files;
  DmaController dma;
  SoundBlaster sound_blaster;

 private:
  static constexpr std::size_t kMaxDevices = 8;
  struct BiosIrqLine {
    Pc* pc = nullptr;
    int irq = 0;
  };

  static void unclaimed_irq_routine(void* context);

  void define_bios_routines();
  [[nodiscard]] ScheduledDevice* next_device(EmuTime& when) const;
  // When the next retrace or device event is due.
  [[nodiscard]] EmuTime next_due() const;
  // Brings the devices' continuous work up to just before `step`, which
  // the machine is about to idle towards.
  void catch_up_before_waiting(EmuTime step);
  void advance(EmuTime cost);

  Host& host_;
  EmuTime now_ = 0;
  std::uint64_t retraces_begun_ = 0;
  std::array<ScheduledDevice*, kMaxDevices> devices_{};
  std::size_t device_count_ = 0;
  std::array<BiosIrqLine, 8> bios_irq_lines_{};
  SoundCardKind sound_card_kind_;
  ZeroPorts zero_ports_;
};

}  // namespace machine

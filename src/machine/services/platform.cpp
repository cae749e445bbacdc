#include "services/platform.h"

#include "devices/vga.h"
#include "services/pc.h"

namespace machine {

static_assert(Platform::kTextMode == Vga::kTextMode && Platform::kGraphicsMode == Vga::kGraphicsMode);

namespace {

constexpr char kStringEnd = '$';
constexpr int kTabWidth = 8;

}  // namespace

Platform::Platform(Pc& pc) : pc_(pc), memory_(pc.memory) {}

std::uint8_t Platform::in(std::uint16_t port) { return pc_.in(port); }
void Platform::out(std::uint16_t port, std::uint8_t value) { pc_.out(port, value); }
FarPointer Platform::read_vector(std::uint8_t number) const { return pc_.cpu.vector(number); }
void Platform::write_vector(std::uint8_t number, FarPointer address) { pc_.cpu.set_vector(number, address); }
void Platform::place_routine(FarPointer address, Routine routine, void* context) {
  pc_.cpu.define_routine(address, routine, context);
}
void Platform::place_sound_card(std::uint16_t port, std::uint8_t irq) { pc_.place_sound_card(port, irq); }

void Platform::set_display_mode(std::uint8_t mode) {
  pc_.service_call();
  pc_.vga.set_mode(mode);
}

void Platform::load_dac_block(std::span<const std::uint8_t, 768> palette) {
  pc_.service_call();
  pc_.vga.load_dac(palette);
}

void Platform::write_dac_entries(std::uint8_t first, std::span<const std::uint8_t> colours) {
  pc_.out(Vga::kDacWriteIndex, first);
  pc_.out_string(Vga::kDacData, colours);
}

void Platform::wait_retrace() {
  for (;;) {
    const std::uint8_t status = pc_.in(Vga::kInputStatus);
    if ((status & Vga::kRetraceBit) != 0) return;
    pc_.idle_step(pc_.next_retrace_time());
  }
}

void Platform::feed_keys_on_request() { pc_.host().feed_keys(pc_.keyboard, true); }

std::uint16_t Platform::poll_key() {
  pc_.service_call();
  feed_keys_on_request();
  if (!pc_.keyboard.peek_standard()) return 0;
  pc_.service_call();
  return *pc_.keyboard.take_standard();
}

std::uint16_t Platform::wait_key() {
  for (;;) {
    pc_.service_call();
    feed_keys_on_request();
    if (pc_.keyboard.peek_enhanced()) break;
    if (pc_.host().keys_exhausted()) throw RunStopped{RunStopped::Reason::keys_exhausted};
    pc_.idle_step(pc_.next_retrace_time());
  }
  pc_.service_call();
  return *pc_.keyboard.take_enhanced();
}

void Platform::print_text(std::string_view text) {
  pc_.service_call();
  const std::string_view shown = text.substr(0, text.find(kStringEnd));
  for (const char c : shown) {
    const auto character = static_cast<std::uint8_t>(c);
    if (character == '\t') {
      // DOS's console turns a tab into blanks up to the next tab stop.
      do {
        pc_.vga.teletype(' ');
      } while (pc_.vga.cursor_column() % kTabWidth != 0);
    } else {
      pc_.vga.teletype(character);
    }
  }
  pc_.host().console_output(shown);
}

std::optional<std::uint16_t> Platform::open_data_file() {
  pc_.service_call();
  return pc_.files.open(DosFiles::kDataFileName);
}

void Platform::seek_file(std::uint16_t handle, std::uint32_t position) {
  pc_.service_call();
  pc_.files.seek(handle, position);
}

std::uint16_t Platform::read_bytes(std::uint16_t handle, std::span<std::uint8_t> destination) {
  pc_.service_call();
  return pc_.files.read(handle, destination);
}

void Platform::close_file(std::uint16_t handle) {
  pc_.service_call();
  pc_.files.close(handle);
}

void Platform::exit_program(std::uint8_t code) {
  pc_.service_call();
  throw ProgramExit{code};
}

void Platform::disable_interrupts() { pc_.cpu.set_interrupt_flag(false); }

void Platform::enable_interrupts() {
  pc_.cpu.set_interrupt_flag(true);
  pc_.cpu.deliver_pending();
}

void Platform::memory_read_delay(int count) { pc_.spend(count * kMemoryReadCost); }

}  // namespace machine

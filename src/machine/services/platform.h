#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "devices/memory_map.h"
#include "devices/physical_memory.h"
#include "devices/routine.h"

namespace machine {

class Pc;

// Thrown by Platform::exit_program: the program called DOS's exit with this
// code, and whoever started it catches it.
struct ProgramExit {
  int code;
};

// The DOS, BIOS and VGA services that the demo takes from the PC, and its
// direct access to ports, interrupts and memory. The demo reaches the machine
// only through this class.
class Platform {
 public:
  explicit Platform(Pc& pc);

  // The display modes of set_display_mode: 80x25 text and 320x200 in 256 colours.
  static constexpr std::uint8_t kTextMode = 0x03;
  static constexpr std::uint8_t kGraphicsMode = 0x13;

  // INT 10h AH=00h with kGraphicsMode or kTextMode.
  void set_display_mode(std::uint8_t mode);
  // INT 10h AX=1012h: all 256 colours from a palette of 6-bit values.
  void load_dac_block(std::span<const std::uint8_t, 768> palette);
  // Port 3C8h gets `first`; port 3C9h then each byte of `colours`, red,
  // green and blue of one colour after another.
  void write_dac_entries(std::uint8_t first, std::span<const std::uint8_t> colours);
  // Reads port 3DAh until bit 3 is set; returns at once during a retrace.
  void wait_retrace();

  // INT 16h AH=01h, then AH=00h if a key waits: its code, or 0.
  std::uint16_t poll_key();
  // INT 16h AH=11h until a key waits, then AH=10h: its code.
  std::uint16_t wait_key();

  // INT 21h AH=09h: prints up to the "$" at the cursor (and no further than
  // the end of `text`, should the "$" be missing).
  void print_text(std::string_view text);

  // INT 21h AX=3D00h on the data file's name; nothing when it cannot be opened.
  std::optional<std::uint16_t> open_data_file();
  // INT 21h AX=4200h.
  void seek_file(std::uint16_t handle, std::uint32_t position);
  // INT 21h AH=3Fh: at most 65,535 bytes; returns the count read.
  std::uint16_t read_bytes(std::uint16_t handle, std::span<std::uint8_t> destination);
  // INT 21h AH=3Eh.
  void close_file(std::uint16_t handle);
  // INT 21h AH=4Ch.
  [[noreturn]] void exit_program(std::uint8_t code = 0);

  // Direct hardware access.
  std::uint8_t in(std::uint16_t port);
  void out(std::uint16_t port, std::uint8_t value);
  void disable_interrupts();
  void enable_interrupts();
  [[nodiscard]] FarPointer read_vector(std::uint8_t number) const;
  void write_vector(std::uint8_t number, FarPointer address);
  // The program's own code at `address`: a vector that holds the address
  // runs `routine` with `context`.
  void place_routine(FarPointer address, Routine routine, void* context);
  // Where the user's answers say the sound card is: the machine's card is
  // put there, its jumpers set as the user said.
  void place_sound_card(std::uint16_t port, std::uint8_t irq);
  // A busy delay of `count` memory reads.
  void memory_read_delay(int count);

  [[nodiscard]] PhysicalMemory& memory() { return memory_; }

 private:
  void feed_keys_on_request();

  Pc& pc_;
  PhysicalMemory& memory_;
};

}  // namespace machine

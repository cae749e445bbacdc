#pragma once

#include <cstdint>
#include <span>

#include "devices/physical_memory.h"
#include "devices/port_bus.h"
#include "devices/vga_palettes.h"

namespace machine {

// The VGA card and its video BIOS: the two modes the demo uses, the 256
// colour registers (DAC) behind ports 3C7h-3C9h, the input status port 3DAh,
// and the BIOS teletype that DOS prints through.
class Vga : public PortDevice {
 public:
  static constexpr std::uint16_t kDacReadIndex = 0x3C7;
  static constexpr std::uint16_t kDacWriteIndex = 0x3C8;
  static constexpr std::uint16_t kDacData = 0x3C9;
  static constexpr std::uint16_t kInputStatus = 0x3DA;
  static constexpr std::uint8_t kRetraceBit = 0x08;
  static constexpr std::uint8_t kDisplayDisabledBit = 0x01;

  static constexpr std::uint8_t kTextMode = 0x03;
  static constexpr std::uint8_t kGraphicsMode = 0x13;
  static constexpr int kTextColumns = 80;
  static constexpr int kTextRows = 25;
  static constexpr int kGraphicsWidth = 320;
  static constexpr int kGraphicsHeight = 200;
  // DOS's text in mode 13h is drawn in this colour on black.
  static constexpr std::uint8_t kGraphicsTextColour = 7;

  explicit Vga(PhysicalMemory& memory);

  // INT 10h AH=00h: sets the mode, clears its screen, loads its default
  // colours and puts the cursor home. Other mode numbers are ignored.
  void set_mode(std::uint8_t mode);
  [[nodiscard]] std::uint8_t mode() const { return mode_; }

  // INT 10h AX=1012h for all 256 colours.
  void load_dac(std::span<const std::uint8_t, 768> colours);
  [[nodiscard]] const DacTable& dac() const { return dac_; }

  // INT 10h AH=0Eh: writes one character at the cursor and moves it on; CR,
  // LF, backspace and bell act as on a teletype; the screen scrolls at the
  // bottom. In mode 13h the characters are 8x8 on a 40x25 grid.
  void teletype(std::uint8_t character);

  [[nodiscard]] int cursor_column() const;
  [[nodiscard]] int cursor_row() const;

  std::uint8_t read_port(std::uint16_t port, EmuTime now) override;
  void write_port(std::uint16_t port, std::uint8_t value, EmuTime now) override;
  void write_port_string(std::uint16_t port, std::span<const std::uint8_t> values, EmuTime now,
                         EmuTime step) override;

 private:
  [[nodiscard]] int columns() const;
  void set_cursor(int column, int row);
  void line_feed();
  void put_glyph(std::uint8_t character, int column, int row);
  void scroll_up();

  PhysicalMemory& memory_;
  std::uint8_t mode_ = kTextMode;
  DacTable dac_{};
  int write_index_ = 0;
  int write_component_ = 0;
  int read_index_ = 0;
  int read_component_ = 0;
};

}  // namespace machine

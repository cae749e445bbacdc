#include "devices/vga.h"

#include <algorithm>
#include <cstring>

#include "devices/bios_fonts.h"
#include "devices/memory_map.h"
#include "devices/vga_timing.h"

namespace machine {

namespace {

constexpr std::uint8_t kBlankAttribute = 0x07;
constexpr int kGlyphHeight8 = 8;

}  // namespace

Vga::Vga(PhysicalMemory& memory) : memory_(memory) { set_mode(kTextMode); }

void Vga::set_mode(std::uint8_t mode) {
  if (mode != kTextMode && mode != kGraphicsMode) return;
  mode_ = mode;
  memory_.write8(memory_map::kVideoMode, mode);
  if (mode == kGraphicsMode) {
    auto screen = memory_.span(memory_map::kGraphicsMemory, memory_map::kGraphicsMemorySize);
    std::fill(screen.begin(), screen.end(), std::uint8_t{0});
    dac_ = default_graphics_dac();
  } else {
    for (std::uint32_t cell = 0; cell < memory_map::kTextMemorySize; cell += 2) {
      memory_.write8(memory_map::kTextMemory + cell, ' ');
      memory_.write8(memory_map::kTextMemory + cell + 1, kBlankAttribute);
    }
    dac_ = default_text_dac();
  }
  write_index_ = write_component_ = read_index_ = read_component_ = 0;
  set_cursor(0, 0);
}

void Vga::load_dac(std::span<const std::uint8_t, 768> colours) {
  for (std::size_t i = 0; i < dac_.size(); ++i) dac_[i] = colours[i] & 0x3F;
}

int Vga::columns() const { return mode_ == kGraphicsMode ? kGraphicsWidth / 8 : kTextColumns; }

int Vga::cursor_column() const { return memory_.read8(memory_map::kCursorPosition); }
int Vga::cursor_row() const { return memory_.read8(memory_map::kCursorPosition + 1); }

void Vga::set_cursor(int column, int row) {
  memory_.write8(memory_map::kCursorPosition, static_cast<std::uint8_t>(column));
  memory_.write8(memory_map::kCursorPosition + 1, static_cast<std::uint8_t>(row));
}

void Vga::teletype(std::uint8_t character) {
  const int column = cursor_column();
  const int row = cursor_row();
  switch (character) {
    case '\r':
      set_cursor(0, row);
      return;
    case '\n':
      line_feed();
      return;
    case '\b':
      if (column > 0) set_cursor(column - 1, row);
      return;
    case '\a':
      return;  // the bell sounds on the PC speaker, which is not emulated
    default:
      break;
  }
  put_glyph(character, column, row);
  if (column + 1 < columns()) {
    set_cursor(column + 1, row);
  } else {
    set_cursor(0, row);
    line_feed();
  }
}

void Vga::line_feed() {
  const int row = cursor_row();
  if (row + 1 < kTextRows) {
    set_cursor(cursor_column(), row + 1);
  } else {
    scroll_up();
  }
}

void Vga::put_glyph(std::uint8_t character, int column, int row) {
  if (mode_ == kTextMode) {
    const auto cell = static_cast<std::uint32_t>(2 * (row * kTextColumns + column));
    memory_.write8(memory_map::kTextMemory + cell, character);
    return;
  }
  const std::uint8_t* glyph = &fonts::kVga8x8[static_cast<std::size_t>(character) * kGlyphHeight8];
  for (int y = 0; y < kGlyphHeight8; ++y) {
    const auto line = static_cast<std::uint32_t>((row * kGlyphHeight8 + y) * kGraphicsWidth + column * 8);
    for (int x = 0; x < 8; ++x) {
      const bool set = (glyph[y] & (0x80 >> x)) != 0;
      memory_.write8(memory_map::kGraphicsMemory + line + static_cast<std::uint32_t>(x),
                     set ? kGraphicsTextColour : 0);
    }
  }
}

void Vga::scroll_up() {
  if (mode_ == kTextMode) {
    constexpr std::uint32_t kRowBytes = 2 * kTextColumns;
    auto screen = memory_.span(memory_map::kTextMemory, kRowBytes * kTextRows);
    std::memmove(screen.data(), screen.data() + kRowBytes, kRowBytes * (kTextRows - 1));
    for (std::uint32_t i = kRowBytes * (kTextRows - 1); i < screen.size(); i += 2) {
      screen[i] = ' ';
      screen[i + 1] = kBlankAttribute;
    }
    return;
  }
  constexpr std::uint32_t kRowBytes = kGraphicsWidth * kGlyphHeight8;
  auto screen = memory_.span(memory_map::kGraphicsMemory, kGraphicsWidth * kGraphicsHeight);
  std::memmove(screen.data(), screen.data() + kRowBytes, screen.size() - kRowBytes);
  std::fill(screen.end() - kRowBytes, screen.end(), std::uint8_t{0});
}

std::uint8_t Vga::read_port(std::uint16_t port, EmuTime now) {
  switch (port) {
    case kInputStatus: {
      std::uint8_t status = 0;
      if (vga_timing::in_retrace(now)) status |= kRetraceBit;
      if (vga_timing::display_disabled(now)) status |= kDisplayDisabledBit;
      return status;
    }
    case kDacData: {
      const std::uint8_t value = dac_[static_cast<std::size_t>(3 * read_index_ + read_component_)];
      if (++read_component_ == 3) {
        read_component_ = 0;
        read_index_ = (read_index_ + 1) & 0xFF;
      }
      return value;
    }
    case kDacWriteIndex:
      return static_cast<std::uint8_t>(write_index_);
    default:
      return PortBus::kOpenBus;
  }
}

void Vga::write_port(std::uint16_t port, std::uint8_t value, EmuTime /*now*/) {
  switch (port) {
    case kDacWriteIndex:
      write_index_ = value;
      write_component_ = 0;
      return;
    case kDacReadIndex:
      read_index_ = value;
      read_component_ = 0;
      return;
    case kDacData:
      dac_[static_cast<std::size_t>(3 * write_index_ + write_component_)] = value & 0x3F;
      if (++write_component_ == 3) {
        write_component_ = 0;
        write_index_ = (write_index_ + 1) & 0xFF;
      }
      return;
    default:
      return;
  }
}

// Colour after colour into the DAC, as the byte writes would put them.
void Vga::write_port_string(std::uint16_t port, std::span<const std::uint8_t> values, EmuTime now,
                            EmuTime step) {
  if (port != kDacData) {
    PortDevice::write_port_string(port, values, now, step);
    return;
  }
  int index = write_index_;
  int component = write_component_;
  for (const std::uint8_t value : values) {
    dac_[static_cast<std::size_t>(3 * index + component)] = value & 0x3F;
    if (++component == 3) {
      component = 0;
      index = (index + 1) & 0xFF;
    }
  }
  write_index_ = index;
  write_component_ = component;
}

}  // namespace machine

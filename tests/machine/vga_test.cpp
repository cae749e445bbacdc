#include "devices/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "devices/memory_map.h"
#include "devices/vga_timing.h"
#include "support/test_machine.h"

namespace {

using machine::Vga;

class VgaTest : public ::testing::Test {
 protected:
  void print(std::string_view text) { machine.platform.print_text(text); }
  [[nodiscard]] int column() const { return machine.pc.vga.cursor_column(); }
  [[nodiscard]] int row() const { return machine.pc.vga.cursor_row(); }

  test::TestMachine machine;
};

TEST_F(VgaTest, PrintStopsAtTheDollarAndLeavesTheCursorBehindTheText) {
  print("\r\nHello, world $ignored");
  EXPECT_EQ(machine.text_row(1), "Hello, world");
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(column(), 13);
  EXPECT_EQ(machine.console, "\r\nHello, world ");
}

TEST_F(VgaTest, CarriageReturnAndLineFeedActSeparately) {
  print("abc\rX\nY$");
  EXPECT_EQ(machine.text_row(0), "Xbc");
  EXPECT_EQ(machine.text_row(1), " Y");
}

TEST_F(VgaTest, TabsAdvanceToTheNextStopOfEight) {
  print("ab\tc$");
  EXPECT_EQ(machine.text_row(0), "ab      c");
}

TEST_F(VgaTest, LongLinesWrapAndTheScreenScrollsAtTheBottom) {
  for (int i = 0; i < 25; ++i) print(("\r\nline " + std::to_string(i) + "$"));
  EXPECT_EQ(machine.text_row(0), "line 0");  // line 24 scrolled the empty top row away
  EXPECT_EQ(machine.text_row(24), "line 24");
  print(std::string(85, 'w') + "$");
  EXPECT_EQ(machine.text_row(23), "line 24" + std::string(73, 'w'));
  EXPECT_EQ(machine.text_row(24), std::string(12, 'w'));
  EXPECT_EQ(row(), 24);
  EXPECT_EQ(machine.text_row(0), "line 1");
  // The new bottom row is blank grey on black.
  EXPECT_EQ(machine.pc.memory.read8(machine::memory_map::kTextMemory + 2 * (24 * 80 + 40) + 1), 0x07);
}

TEST_F(VgaTest, SettingTextModeClearsTheScreenAndHomesTheCursor) {
  print("junk\r\nmore junk$");
  machine.platform.set_display_mode(Vga::kTextMode);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(machine.text_row(r), "");
  EXPECT_EQ(column(), 0);
  EXPECT_EQ(row(), 0);
}

TEST_F(VgaTest, SettingGraphicsModeClearsTheScreenAndLoadsTheDefaultColours) {
  machine.pc.memory.write8(machine::memory_map::kGraphicsMemory + 1234, 99);
  machine.platform.set_display_mode(Vga::kGraphicsMode);
  EXPECT_EQ(machine.pc.vga.mode(), Vga::kGraphicsMode);
  EXPECT_EQ(machine.pc.memory.read8(machine::memory_map::kGraphicsMemory + 1234), 0);
  const auto& dac = machine.pc.vga.dac();
  EXPECT_EQ((std::array{dac[45], dac[46], dac[47]}), (std::array<std::uint8_t, 3>{63, 63, 63}));  // white
  EXPECT_EQ((std::array{dac[96], dac[97], dac[98]}), (std::array<std::uint8_t, 3>{0, 0, 63}));  // ring start
}

TEST_F(VgaTest, TextInGraphicsModeIsDrawnAsEightByEightGlyphs) {
  machine.platform.set_display_mode(Vga::kGraphicsMode);
  print("\r\nX$");
  int lit = 0;
  for (int y = 8; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const auto pixel =
          machine.pc.memory.read8(machine::memory_map::kGraphicsMemory + static_cast<unsigned>(y * 320 + x));
      EXPECT_TRUE(pixel == 0 || pixel == Vga::kGraphicsTextColour);
      lit += pixel != 0;
    }
  }
  EXPECT_GT(lit, 8);
  EXPECT_EQ(column(), 1);
}

TEST_F(VgaTest, DacPortsWriteConsecutiveColoursFromTheFirst) {
  const std::array<std::uint8_t, 6> colours = {1, 2, 3, 60, 61, 0xFF};
  machine.platform.write_dac_entries(254, colours);
  const auto& dac = machine.pc.vga.dac();
  EXPECT_EQ(dac[3 * 254], 1);
  EXPECT_EQ(dac[3 * 254 + 2], 3);
  EXPECT_EQ(dac[3 * 255 + 1], 61);
  EXPECT_EQ(dac[3 * 255 + 2], 0x3F);  // only six bits are kept
  machine.pc.out(Vga::kDacReadIndex, 254);
  EXPECT_EQ(machine.pc.in(Vga::kDacData), 1);
  EXPECT_EQ(machine.pc.in(Vga::kDacData), 2);
}

TEST_F(VgaTest, LoadDacBlockSetsAllColours) {
  std::array<std::uint8_t, 768> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i % 64);
  machine.platform.load_dac_block(palette);
  EXPECT_EQ(machine.pc.vga.dac(), palette);
}

TEST_F(VgaTest, WaitRetraceReturnsAtTheStartOfTheNextRetraceOrAtOnceDuringOne) {
  machine.platform.wait_retrace();
  const auto first = machine.pc.now();
  EXPECT_EQ(first, machine::vga_timing::retrace_start(1) + machine::kPortAccessCost);
  machine.platform.wait_retrace();
  EXPECT_EQ(machine.pc.now(), first + machine::kPortAccessCost);  // still in the retrace
  machine.pc.spend(machine::vga_timing::kRetraceIndication);
  machine.platform.wait_retrace();
  EXPECT_EQ(machine.pc.retraces_begun(), 2u);
}

}  // namespace

namespace {

// Writing the DAC as one string output puts the colours where byte writes
// would, costs a port access per byte, and a retrace that falls due in the
// middle begins there, seeing the colours written before it.
TEST(VgaDacStringTest, ColoursArriveInOrderAndARetraceComesBetweenTheRightBytes) {
  test::TestMachine machine;
  machine.platform.set_display_mode(Vga::kGraphicsMode);
  machine.platform.load_dac_block(std::array<std::uint8_t, 768>{});
  auto& pc = machine.pc;
  pc.spend(pc.next_retrace_time() - pc.now() - 100 * machine::kMicrosecond -
           500);  // 100.5 us before the retrace
  int colours_at_retrace = -1;
  machine.host.set_retrace_observer([&](std::uint64_t, machine::Pc& at) {
    colours_at_retrace =
        static_cast<int>(std::count(at.vga.dac().begin(), at.vga.dac().end(), std::uint8_t{5}));
  });
  std::vector<std::uint8_t> colours(240, 5 | 0x40);  // the DAC keeps six bits
  const auto retraces = pc.retraces_begun();
  const auto start = pc.now();
  machine.platform.write_dac_entries(176, colours);
  EXPECT_EQ(pc.retraces_begun(), retraces + 1);
  EXPECT_EQ(colours_at_retrace, 100) << "the index write and 100 data writes went before it";
  EXPECT_EQ(pc.now() - start, 241 * machine::kPortAccessCost);
  const auto dac = pc.vga.dac();
  EXPECT_TRUE(std::all_of(dac.begin() + 3 * 176, dac.end(), [](auto v) { return v == 5; }));
  EXPECT_NE(dac[3 * 175 + 2], 5);
}

}  // namespace

#include "devices/dma_controller.h"

#include <gtest/gtest.h>

namespace {

using machine::DmaController;

// Channel 1 programmed as a driver does: mask, flip-flop, mode, address,
// page, count, unmask.
void program_channel1(DmaController& dma, std::uint32_t physical, std::uint16_t bytes,
                      std::uint8_t mode = 0x49) {
  dma.write_port(0x0A, 0x05, 0);
  dma.write_port(0x0C, 0x00, 0);
  dma.write_port(0x0B, mode, 0);
  dma.write_port(0x02, static_cast<std::uint8_t>(physical & 0xFF), 0);
  dma.write_port(0x02, static_cast<std::uint8_t>((physical >> 8) & 0xFF), 0);
  dma.write_port(0x83, static_cast<std::uint8_t>(physical >> 16), 0);
  const auto count = static_cast<std::uint16_t>(bytes - 1);
  dma.write_port(0x03, static_cast<std::uint8_t>(count & 0xFF), 0);
  dma.write_port(0x03, static_cast<std::uint8_t>(count >> 8), 0);
  dma.write_port(0x0A, 0x01, 0);
}

class DmaControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::uint32_t i = 0; i < 0x100; ++i) {
      memory.write8(0x2FF80 + i, static_cast<std::uint8_t>(i));
      memory.write8(0x20000 + i, static_cast<std::uint8_t>(0xC0 + (i & 0x3F)));
    }
  }

  machine::PhysicalMemory memory;
  DmaController dma{memory};
};

TEST_F(DmaControllerTest, ReadTransferGivesTheBytesAtTheTwentyBitAddressThenMasksAtTerminalCount) {
  program_channel1(dma, 0x2FF80, 3);
  EXPECT_EQ(dma.read_for_device(1), 0x00);
  EXPECT_EQ(dma.read_for_device(1), 0x01);
  EXPECT_FALSE(dma.channel(1).masked);
  EXPECT_EQ(dma.read_for_device(1), 0x02);
  EXPECT_TRUE(dma.channel(1).masked);
  EXPECT_EQ(dma.read_for_device(1), std::nullopt);
  EXPECT_EQ(dma.read_port(0x08, 0), 0x02);  // channel 1's terminal count
  EXPECT_EQ(dma.read_port(0x08, 0), 0x00);  // cleared by the read
}

TEST_F(DmaControllerTest, AddressWrapsWithinItsPageInsteadOfCarryingIntoThePageRegister) {
  program_channel1(dma, 0x2FFFF, 2);
  EXPECT_EQ(dma.read_for_device(1), 0x7F);  // the byte at 2FFFFh
  EXPECT_EQ(dma.read_for_device(1), 0xC0);  // 20000h, not 30000h
}

TEST_F(DmaControllerTest, MaskedChannelOrOtherTransferTypeGivesNothing) {
  program_channel1(dma, 0x2FF80, 16);
  dma.write_port(0x0A, 0x05, 0);
  EXPECT_EQ(dma.read_for_device(1), std::nullopt);
  program_channel1(dma, 0x2FF80, 16, 0x45);  // a write transfer: device to memory
  EXPECT_EQ(dma.read_for_device(1), std::nullopt);
  EXPECT_EQ(dma.channel(1).address, 0x2FF80u);
}

TEST_F(DmaControllerTest, FlipFlopOrdersTheBytesAndAStrayWriteIsUndoneByClearingIt) {
  dma.write_port(0x02, 0x12, 0);  // leaves the flip-flop at the high byte
  program_channel1(dma, 0x2FF80, 0x0100);
  EXPECT_EQ(dma.channel(1).address, 0x2FF80u);
  EXPECT_EQ(dma.channel(1).count, 0x00FF);
  dma.write_port(0x0C, 0x00, 0);
  EXPECT_EQ(dma.read_port(0x03, 0), 0xFF);
  EXPECT_EQ(dma.read_port(0x03, 0), 0x00);
}

TEST_F(DmaControllerTest, AutoInitialisationReloadsAndKeepsTheChannelOpen) {
  program_channel1(dma, 0x2FF80, 2, 0x59);
  EXPECT_EQ(dma.read_for_device(1), 0x00);
  EXPECT_EQ(dma.read_for_device(1), 0x01);
  EXPECT_FALSE(dma.channel(1).masked);
  EXPECT_EQ(dma.read_for_device(1), 0x00);
}

}  // namespace

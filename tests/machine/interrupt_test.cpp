#include <gtest/gtest.h>

#include <vector>

#include "devices/scheduled_device.h"
#include "support/test_machine.h"

namespace {

using machine::EmuTime;
using machine::InterruptController;

// A device that pulls its IRQ line at a fixed period.
class IntervalTimer final : public machine::ScheduledDevice {
 public:
  IntervalTimer(machine::Pc& pc, int irq, EmuTime period)
      : pc_(pc), irq_(irq), period_(period), next_(period) {}
  [[nodiscard]] EmuTime next_event() const override { return next_; }
  void run_event(EmuTime /*now*/) override {
    pc_.pic.raise(irq_);
    next_ += period_;
  }

 private:
  machine::Pc& pc_;
  int irq_;
  EmuTime period_;
  EmuTime next_;
};

// An interrupt routine that logs its runs and, if told to, ends the interrupt.
struct Handler {
  machine::Pc* pc = nullptr;
  int irq = 0;
  bool send_eoi = true;
  std::vector<std::pair<int, EmuTime>>* log = nullptr;
  bool flag_was_clear = true;
  int max_nesting = 0;

  static void run(void* context) {
    auto* self = static_cast<Handler*>(context);
    self->flag_was_clear = self->flag_was_clear && !self->pc->cpu.interrupts_enabled();
    self->max_nesting = std::max(self->max_nesting, self->pc->cpu.nesting());
    self->log->emplace_back(self->irq, self->pc->now());
    if (self->send_eoi)
      self->pc->out(InterruptController::kCommandPort, InterruptController::kNonSpecificEoi);
  }
};

class InterruptTest : public ::testing::Test {
 protected:
  void install(Handler& handler, int irq, bool send_eoi = true) {
    handler = {&machine.pc, irq, send_eoi, &log};
    const machine::FarPointer address{0x1010, static_cast<std::uint16_t>(0x100 + irq)};
    machine.pc.cpu.define_routine(address, Handler::run, &handler);
    machine.pc.cpu.set_vector(static_cast<std::uint8_t>(8 + irq), address);
    unmask(irq);
  }
  void unmask(int irq) {
    const auto mask = machine.pc.in(InterruptController::kMaskPort);
    machine.pc.out(InterruptController::kMaskPort, static_cast<std::uint8_t>(mask & ~(1 << irq)));
  }
  // Runs port reads (service points) until emulated time reaches `until`.
  void poll_until(EmuTime until) {
    while (machine.pc.now() < until) static_cast<void>(machine.pc.in(0x3DA));
  }

  test::TestMachine machine;
  std::vector<std::pair<int, EmuTime>> log;
};

TEST_F(InterruptTest, TimerInterruptIsDeliveredOncePerPeriodAtTheNextServicePoint) {
  Handler handler;
  install(handler, 5);
  IntervalTimer timer(machine.pc, 5, 100 * machine::kMicrosecond);
  machine.pc.attach_device(timer);
  poll_until(1000 * machine::kMicrosecond + 2 * machine::kPortAccessCost);
  ASSERT_EQ(log.size(), 10u);
  for (std::size_t i = 0; i < log.size(); ++i) {
    const EmuTime due = static_cast<EmuTime>(i + 1) * 100 * machine::kMicrosecond;
    EXPECT_GE(log[i].second, due);
    EXPECT_LE(log[i].second, due + machine::kPortAccessCost);
  }
  EXPECT_TRUE(handler.flag_was_clear);
  EXPECT_TRUE(machine.pc.cpu.interrupts_enabled());
}

TEST_F(InterruptTest, IdleWaitsDeliverInterruptsToo) {
  Handler handler;
  install(handler, 7);
  IntervalTimer timer(machine.pc, 7, 3 * machine::kMillisecond);
  machine.pc.attach_device(timer);
  while (machine.pc.now() < 10 * machine::kMillisecond) machine.pc.idle_step(10 * machine::kMillisecond);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].second, 3 * machine::kMillisecond);  // an idle machine is woken at the event itself
}

TEST_F(InterruptTest, MaskedLineIsHeldUntilUnmasked) {
  Handler handler;
  install(handler, 5);
  machine.pc.out(InterruptController::kMaskPort, 0xFF);
  machine.pc.pic.raise(5);
  poll_until(50 * machine::kMicrosecond);
  EXPECT_TRUE(log.empty());
  unmask(5);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(InterruptTest, ClearedInterruptFlagHoldsTheRequestUntilSet) {
  Handler handler;
  install(handler, 5);
  machine.platform.disable_interrupts();
  machine.pc.pic.raise(5);
  poll_until(50 * machine::kMicrosecond);
  EXPECT_TRUE(log.empty());
  machine.platform.enable_interrupts();
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(InterruptTest, LineWaitingForItsEndOfInterruptIsNotDeliveredAgain) {
  Handler handler;
  install(handler, 5, /*send_eoi=*/false);
  machine.pc.pic.raise(5);
  poll_until(10 * machine::kMicrosecond);
  machine.pc.pic.raise(5);
  poll_until(20 * machine::kMicrosecond);
  EXPECT_EQ(log.size(), 1u);
  machine.pc.out(InterruptController::kCommandPort, InterruptController::kNonSpecificEoi);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(InterruptTest, SimultaneousRequestsAreTakenInPriorityOrder) {
  Handler low;
  Handler high;
  install(low, 7);
  install(high, 5);
  machine.platform.disable_interrupts();
  machine.pc.pic.raise(7);
  machine.pc.pic.raise(5);
  machine.platform.enable_interrupts();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 5);
  EXPECT_EQ(log[1].first, 7);
  EXPECT_EQ(high.max_nesting, 1);
  EXPECT_EQ(low.max_nesting, 1);
}

TEST_F(InterruptTest, LowerPriorityLineWaitsWhileAHigherOneIsInService) {
  Handler low;
  Handler high;
  install(high, 5, /*send_eoi=*/false);
  install(low, 7);
  machine.pc.pic.raise(5);
  poll_until(5 * machine::kMicrosecond);
  machine.pc.pic.raise(7);
  poll_until(10 * machine::kMicrosecond);
  EXPECT_EQ(log.size(), 1u);
  machine.pc.out(InterruptController::kCommandPort, InterruptController::kNonSpecificEoi);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[1].first, 7);
}

TEST_F(InterruptTest, UnclaimedLineIsMaskedAndEndedByTheBios) {
  unmask(3);
  machine.pc.pic.raise(3);
  static_cast<void>(machine.pc.in(0x3DA));
  EXPECT_NE(machine.pc.pic.mask() & (1 << 3), 0);
  EXPECT_EQ(machine.pc.pic.in_service(), 0);
}

TEST(InterruptControllerTest, PortsReadBackMaskAndRegisters) {
  InterruptController pic;
  EXPECT_EQ(pic.read_port(0x21, 0), InterruptController::kBiosMask);
  pic.write_port(0x21, 0x5A, 0);
  EXPECT_EQ(pic.read_port(0x21, 0), 0x5A);
  pic.write_port(0x21, 0x00, 0);
  pic.raise(6);
  EXPECT_EQ(pic.read_port(0x20, 0), 0x40);  // request register by default
  pic.acknowledge(6);
  pic.write_port(0x20, 0x0B, 0);  // OCW3: read the in-service register
  EXPECT_EQ(pic.read_port(0x20, 0), 0x40);
  pic.write_port(0x20, 0x66, 0);  // specific end of interrupt for line 6
  EXPECT_EQ(pic.in_service(), 0);
}

}  // namespace

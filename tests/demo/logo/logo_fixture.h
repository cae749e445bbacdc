#pragma once

#include <cstdint>
#include <vector>

#include "common/memory_plan.h"
#include "devices/memory_map.h"
#include "devices/physical_memory.h"
#include "logo/logo.h"
#include "shell/start_up.h"

namespace test {

// The logo on a fresh emulated memory, with the values start-up gives it.
struct LogoFixture {
  explicit LogoFixture(bool shading = true)
      : plan(demo::lay_out_memory(machine::memory_map::kProgramSegment,
                                  machine::memory_map::kConventionalMemoryEnd)),
        view(demo::logo_memory(memory, plan)) {
    demo::give_logo_its_starting_values(logo, shading ? 1 : 0);
  }

  void frame() {
    demo::render_logo(logo, view);
    demo::copy_logo_rows(logo, view);
  }

  // A copy of the whole memory image, to compare against after a step.
  [[nodiscard]] std::vector<std::uint8_t> image() const {
    const auto all = memory.span(0, machine::PhysicalMemory::kSize);
    return {all.begin(), all.end()};
  }

  machine::PhysicalMemory memory;
  demo::MemoryPlan plan;
  demo::LogoMemory view;
  demo::LogoState logo;
};

}  // namespace test

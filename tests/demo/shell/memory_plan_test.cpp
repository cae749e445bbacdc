/*
 * Checks how lay_out_memory divides conventional memory, given the segment of the PSP and the
 * address where memory ends. The mix buffers come first, inside the program image, and the work
 * areas follow on 16-byte boundaries.
 */
#include "common/memory_plan.h"

#include <gtest/gtest.h>

#include "devices/memory_map.h"

namespace {

TEST(MemoryPlanTest, WorkAreasFollowEachOtherOnSixteenByteBoundaries) {
  const demo::MemoryPlan plan = demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000);
  const demo::MemoryArea areas[] = {plan.picture_buffer, plan.render_buffer,    plan.logo_frame,
                                    plan.glyph_store,    plan.text_line_buffer, plan.pattern_store,
                                    plan.sample_store};
  // Six sizes for seven areas: the sample store has no fixed size and takes what is left up to the
  // end of memory.
  const std::uint32_t sizes[] = {65'536, 65'536, 65'536, 32'000, 11'200, 65'536};
  for (std::size_t i = 0; i < std::size(areas); ++i) {
    EXPECT_EQ(areas[i].address % 16, 0u) << i;
    if (i > 0) {
      // Rounds the previous end up to a multiple of 16: 0x1001 becomes 0x1010, while 0x1010 stays.
      EXPECT_EQ(areas[i].address, (areas[i - 1].end() + 15) & ~15u) << i;
    }
    if (i < std::size(sizes)) {
      EXPECT_EQ(areas[i].size, sizes[i]) << i;
    }
  }
  // The sum of the six sizes above. Each is a multiple of 16, so no padding is added.
  EXPECT_EQ(plan.sample_store.address - plan.picture_buffer.address, 305'344u);
  EXPECT_EQ(plan.sample_store.end(), 0xA0000u);
}

TEST(MemoryPlanTest, MixBuffersLieInTheProgramImageBeforeTheWorkAreas) {
  const demo::MemoryPlan plan = demo::lay_out_memory(machine::memory_map::kProgramSegment, 0xA0000);
  EXPECT_GE(plan.mix_buffer_1.address, 0x10000u + demo::kPspSize);
  EXPECT_EQ(plan.mix_buffer_1.size, 7000u);
  EXPECT_EQ(plan.mix_buffer_2.size, 7000u);
  EXPECT_GE(plan.mix_buffer_2.address, plan.mix_buffer_1.end());
  EXPECT_LE(plan.mix_buffer_2.end(), plan.picture_buffer.address);
}

TEST(MemoryPlanTest, AnUnalignedImageStillGivesAlignedAreas) {
  // The layout depends only on where DOS put the PSP; any segment gives
  // areas on paragraph boundaries with the same sizes.
  const demo::MemoryPlan plan = demo::lay_out_memory(0x0E31, 0xA0000);
  EXPECT_EQ(plan.picture_buffer.address % 16, 0u);
  EXPECT_EQ(plan.sample_store.address - plan.picture_buffer.address, 305'344u);
}

}  // namespace

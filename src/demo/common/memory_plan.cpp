#include "common/memory_plan.h"

namespace demo {

namespace {

constexpr std::uint32_t align16(std::uint32_t address) { return (address + 15u) & ~15u; }

// Hands out areas one after another, each on a 16-byte boundary.
class Allocator {
 public:
  explicit Allocator(std::uint32_t start) : next_(start) {}

  MemoryArea take(std::uint32_t size) {
    const MemoryArea area{align16(next_), size};
    next_ = area.end();
    return area;
  }
  MemoryArea take_rest(std::uint32_t end) {
    const std::uint32_t start = align16(next_);
    return {start, end > start ? end - start : 0};
  }

 private:
  std::uint32_t next_;
};

}  // namespace

MemoryPlan lay_out_memory(std::uint16_t psp_segment, std::uint32_t memory_end) {
  const std::uint32_t image = static_cast<std::uint32_t>(psp_segment) << 4;
  const std::uint32_t data_segment = image + kPspSize + kCodeSize;

  MemoryPlan plan;
  plan.code_segment = static_cast<std::uint16_t>(psp_segment + kPspSize / 16);
  Allocator data(data_segment);
  plan.mix_buffer_1 = data.take(kMixBufferSize);
  plan.mix_buffer_2 = data.take(kMixBufferSize);

  Allocator work(data_segment + kDataSegmentSize);
  plan.picture_buffer = work.take(kPictureBufferSize);
  plan.render_buffer = work.take(kRenderBufferSize);
  plan.logo_frame = work.take(kLogoFrameSize);
  plan.glyph_store = work.take(kGlyphStoreSize);
  plan.text_line_buffer = work.take(kTextLineBufferSize);
  plan.pattern_store = work.take(kPatternStoreSize);
  plan.sample_store = work.take_rest(memory_end);
  return plan;
}

}  // namespace demo

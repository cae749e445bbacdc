#pragma once

#include <cstdint>
#include <span>

#include "services/platform.h"

namespace demo {

// A fixed block of the emulated PC's memory at a known 20-bit address.
struct MemoryArea {
  std::uint32_t address = 0;
  std::uint32_t size = 0;

  [[nodiscard]] std::uint32_t end() const { return address + size; }
  [[nodiscard]] std::span<std::uint8_t> bytes(machine::PhysicalMemory& memory) const {
    return memory.span(address, size);
  }
};

// The program's memory, laid out once at start-up. The program image that
// DOS loaded begins with its PSP; behind the PSP and the code lies the data
// segment with the two sound buffers, and behind the image the work areas
// follow one another, each on a 16-byte boundary, up to the end of
// conventional memory.
struct MemoryPlan {
  // The segment of the program's code, right behind the PSP; interrupt
  // handlers have their addresses in it.
  std::uint16_t code_segment = 0;
  MemoryArea mix_buffer_1;
  MemoryArea mix_buffer_2;
  MemoryArea picture_buffer;
  MemoryArea render_buffer;
  MemoryArea logo_frame;
  MemoryArea glyph_store;
  MemoryArea text_line_buffer;
  MemoryArea pattern_store;
  MemoryArea sample_store;
};

inline constexpr std::uint32_t kMixBufferSize = 7000;
inline constexpr std::uint32_t kPictureBufferSize = 65'536;
inline constexpr std::uint32_t kRenderBufferSize = 65'536;
inline constexpr std::uint32_t kLogoFrameSize = 65'536;
inline constexpr std::uint32_t kLogoFrameUsed = 64'000;
inline constexpr std::uint32_t kGlyphStoreSize = 32'000;
inline constexpr std::uint32_t kTextLineBufferSize = 11'200;
inline constexpr std::uint32_t kPatternStoreSize = 65'536;

// Sizes of the program image before the data segment: the PSP and the code.
inline constexpr std::uint32_t kPspSize = 0x100;
inline constexpr std::uint32_t kCodeSize = 0x3000;
inline constexpr std::uint32_t kDataSegmentSize = 0x4000;

// The layout for a program whose PSP is at `psp_segment` and whose memory
// ends at `memory_end`, where the sample store ends.
[[nodiscard]] MemoryPlan lay_out_memory(std::uint16_t psp_segment, std::uint32_t memory_end);

}  // namespace demo

#pragma once

#include <cstdint>

// Where things sit in the emulated PC's first megabyte.
namespace machine::memory_map {

inline constexpr std::uint32_t kVectorTable = 0x00000;  // 256 far pointers
inline constexpr std::uint32_t kBiosDataArea = 0x00400;

// BIOS data area fields used by the keyboard and video services.
inline constexpr std::uint32_t kKeyboardHead = 0x0041A;
inline constexpr std::uint32_t kKeyboardTail = 0x0041C;
inline constexpr std::uint32_t kKeyboardBufferStart = 0x0041E;  // 16 words
inline constexpr std::uint32_t kKeyboardBufferEnd = 0x0043E;
inline constexpr std::uint32_t kVideoMode = 0x00449;
inline constexpr std::uint32_t kCursorPosition = 0x00450;  // column, row of page 0

// DOS loads the program here: its PSP starts at segment 1000h, and the
// memory from there up to the video memory at A0000h is the program's.
inline constexpr std::uint16_t kProgramSegment = 0x1000;
inline constexpr std::uint32_t kConventionalMemoryEnd = 0xA0000;

inline constexpr std::uint32_t kGraphicsMemory = 0xA0000;  // mode 13h screen
inline constexpr std::uint32_t kGraphicsMemorySize = 0x10000;
inline constexpr std::uint32_t kTextMemory = 0xB8000;  // mode 03h screen
inline constexpr std::uint32_t kTextMemorySize = 0x8000;

inline constexpr std::uint16_t kBiosSegment = 0xF000;

}  // namespace machine::memory_map

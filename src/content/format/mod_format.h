#pragma once

#include <cstddef>

// Byte positions of a 31-sample "M.K." module.
namespace content::mod_format {

inline constexpr std::size_t kTitleSize = 20;
inline constexpr std::size_t kSampleHeadersAt = 20;
inline constexpr std::size_t kSampleHeaderSize = 30;
inline constexpr std::size_t kSampleCount = 31;
inline constexpr std::size_t kSongLengthAt = 950;
inline constexpr std::size_t kOrdersAt = 952;
inline constexpr std::size_t kOrderCount = 128;
inline constexpr std::size_t kTagAt = 1080;
inline constexpr std::size_t kHeaderSize = 1084;
inline constexpr std::size_t kPatternSize = 1024;
inline constexpr std::size_t kRowSize = 16;

// Within a sample header: words of length, volume, loop start and length.
inline constexpr std::size_t kSampleLengthAt = 22;
inline constexpr std::size_t kSampleFinetuneAt = 24;
inline constexpr std::size_t kSampleVolumeAt = 25;
inline constexpr std::size_t kSampleLoopStartAt = 26;
inline constexpr std::size_t kSampleLoopLengthAt = 28;

}  // namespace content::mod_format

#pragma once

#include <cstdint>

// Where the blocks of kypsnow.dat lie. The file has no directory of its own:
// every loader seeks to its block's fixed position.
namespace demo::data_file {

inline constexpr std::uint32_t kModBlockPosition = 0;
inline constexpr std::uint32_t kFontBlockPosition = 54'834;
inline constexpr std::uint32_t kPaletteBlockPosition = 72'513;
inline constexpr std::uint32_t kPictureBlockPosition = 73'281;

// The room each block has up to the next one.
inline constexpr std::uint32_t kModBlockLimit = kFontBlockPosition - kModBlockPosition;
inline constexpr std::uint32_t kFontBlockLimit = kPaletteBlockPosition - kFontBlockPosition;

inline constexpr std::uint32_t kPaletteSize = 768;
inline constexpr std::uint32_t kFontHeaderSize = 9;
// The picture loader reads at most this much of its block.
inline constexpr std::uint32_t kPictureBytesRead = 65'535;
inline constexpr std::uint32_t kPictureHeaderSize = 776;

// Font header fields, by byte.
inline constexpr std::uint32_t kFontWidthByte = 6;
inline constexpr std::uint32_t kFontHeightByte = 7;
inline constexpr std::uint32_t kFontCountByte = 8;

static_assert(kPaletteBlockPosition + kPaletteSize == kPictureBlockPosition);

}  // namespace demo::data_file

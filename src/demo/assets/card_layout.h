#pragma once

#include <cstdint>

#include "assets/data_file_layout.h"

// A card: the part of a data file that makes the demo someone's own card,
// with their text lines, their credits and their three letters. It lies
// behind the room the picture loader reads, so a data file without it (every
// data file of the demo's own) runs exactly as before. All numbers are
// little-endian.
//
//   bytes 0-7   tag "KYPCARD" and the version, 1
//   bytes 8-9   which sections follow, in this order: kCardHasLines,
//               kCardHasCredits, kCardHasLogo
//   lines       kCardLineCount entries of kCardLineBytes, in the line
//               table's form (centred, a half space where needed)
//   credits     a 16-bit length, then that many bytes of DOS text ending in
//               "$", at most kCardCreditsMostBytes
//   logo        16-bit vertex and face counts; per vertex x, y, z (signed
//               16 bits); per face four 16-bit corner indexes; per face its
//               size (3 or 4) and its fixed colour (one byte each); then,
//               per letter, its first vertex, vertex count, first face, face
//               count (16 bits each), wall and cap colour (one byte each)
//
// A card part that breaks any of these rules (an unknown tag or version, a
// count beyond the capacity, an index beyond the counts) is not read at all.
namespace demo::card_layout {

inline constexpr std::uint32_t kCardPosition =
    data_file::kPictureBlockPosition + data_file::kPictureBytesRead;
inline constexpr char kCardTag[8] = {'K', 'Y', 'P', 'C', 'A', 'R', 'D', 1};
inline constexpr std::uint32_t kCardHeaderSize = 10;

inline constexpr std::uint16_t kCardHasLines = 1;
inline constexpr std::uint16_t kCardHasCredits = 2;
inline constexpr std::uint16_t kCardHasLogo = 4;

inline constexpr std::uint32_t kCardLineCount = 50;
inline constexpr std::uint32_t kCardLineBytes = 21;
inline constexpr std::uint32_t kCardCreditsMostBytes = 1024;

// The most a card's three letters may take.
inline constexpr std::uint16_t kCardLogoVertexCapacity = 192;
inline constexpr std::uint16_t kCardLogoFaceCapacity = 192;
inline constexpr std::uint32_t kCardLetterCount = 3;

}  // namespace demo::card_layout

#pragma once

#include <cstdint>

#include "assets/data_file_layout.h"
#include "logo/logo_model.h"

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
// A card part that breaks any of these rules is not read at all: an unknown
// tag or version or section, a section cut short, credits empty or beyond
// their most or without the final "$", a count beyond the capacity, a face of
// other than 3 or 4 corners, a corner beyond the vertex count, a vertex
// farther than 140 units from the origin (the nearest view distance, 220,
// keeps every vertex 80 units before the eye), or letters that do not take
// the vertices and faces one after another, all of them.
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

// The most a card's three letters may take: what the logo's state has room for.
inline constexpr std::uint16_t kCardLogoVertexCapacity = kLogoVertexCapacity;
inline constexpr std::uint16_t kCardLogoFaceCapacity = kLogoFaceCapacity;
inline constexpr std::uint32_t kCardLetterCount = kLogoLetterCount;
inline constexpr std::uint32_t kCardVertexBytes = 6;
inline constexpr std::uint32_t kCardFaceBytes = 10;  // four corners, a size, a colour
inline constexpr std::uint32_t kCardLetterBytes = 10;
inline constexpr std::int32_t kCardVertexMostRadiusSquared = 140 * 140;

// The largest card part: every section at its most.
inline constexpr std::uint32_t kCardMostBytes =
    kCardHeaderSize + kCardLineCount * kCardLineBytes + 2 + kCardCreditsMostBytes + 4 +
    kCardLogoVertexCapacity * kCardVertexBytes + kCardLogoFaceCapacity * kCardFaceBytes +
    kCardLetterCount * kCardLetterBytes;

}  // namespace demo::card_layout

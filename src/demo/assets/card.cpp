/*
 * Loads the card part of the data file by walking its bytes twice with the same code. read_card
 * first runs a CardReader that has nowhere to store, and only when that pass meets no broken rule
 * does a second one fill the CardState, so a bad part changes nothing. In either pass a section's
 * reader makes sure enough bytes are left and then moves `at_` over them, which puts the next
 * section where the last one stopped. load_card supplies the bytes, using the render buffer as
 * scratch room.
 */
#include "assets/card.h"

#include <algorithm>
#include <utility>

namespace demo {

namespace {

using namespace card_layout;

constexpr std::uint16_t kKnownSections = kCardHasLines | kCardHasCredits | kCardHasLogo;

// Walks a card part in its order. With `card` null it only checks; given a
// card it also stores what it walks over. Either way it stops at the first
// rule broken, which `problem` then names.
class CardReader {
 public:
  CardReader(std::span<const std::uint8_t> part, CardState* card) : part_(part), card_(card) {}

  const char* read() {
    if (part_.size() < kCardHeaderSize) return "the card part is shorter than its header";
    if (!std::equal(std::begin(kCardTag), std::end(kCardTag), part_.begin())) {
      return "the card part has no KYPCARD tag of version 1";
    }
    at_ = sizeof kCardTag;
    const std::uint16_t sections = u16();
    // One unknown bit refuses the whole part: the known ones add up to 7, so a value of 9 fails on
    // its bit 8 although its lines could be read.
    if ((sections & ~kKnownSections) != 0) return "the card part names a section it cannot have";
    if (card_ != nullptr) card_->sections = sections;
    if ((sections & kCardHasLines) != 0) {
      if (const char* problem = read_lines()) return problem;
    }
    if ((sections & kCardHasCredits) != 0) {
      if (const char* problem = read_credits()) return problem;
    }
    if ((sections & kCardHasLogo) != 0) {
      if (const char* problem = read_logo()) return problem;
    }
    // Bytes behind the last section are not looked at, because load_card passes on as much as the
    // largest card could take, whatever sections this one has.
    return nullptr;
  }

 private:
  // The subtraction is unsigned and would wrap to a huge number if `at_` passed the end, so `at_`
  // may only move over bytes that were asked for here.
  [[nodiscard]] bool left(std::uint32_t bytes) const { return part_.size() - at_ >= bytes; }
  // Low byte first: 0x34, 0x12 gives 0x1234. Neither this nor u8 checks for the end of the part;
  // the caller does so beforehand.
  std::uint16_t u16() {
    const auto value = static_cast<std::uint16_t>(part_[at_] | part_[at_ + 1] << 8);
    at_ += 2;
    return value;
  }
  std::uint8_t u8() { return part_[at_++]; }

  const char* read_lines() {
    if (!left(kCardLineCount * kCardLineBytes)) return "the card's lines are cut short";
    for (std::uint32_t line = 0; line < kCardLineCount; ++line) {
      for (std::uint32_t i = 0; i < kCardLineBytes; ++i) {
        // Read outside the test below, since the checking pass has to move past the lines too.
        const auto c = static_cast<char>(u8());
        if (card_ != nullptr) card_->lines[line][i] = c;
      }
    }
    return nullptr;
  }

  const char* read_credits() {
    if (!left(2)) return "the card's credits are cut short";
    const std::uint16_t length = u16();
    // A length of 0 must stop here, or the look at the last byte below would land on the byte
    // before the text.
    if (length == 0 || length > kCardCreditsMostBytes) return "the card's credits are empty or too long";
    if (!left(length)) return "the card's credits are cut short";
    if (part_[at_ + length - 1u] != '$') return "the card's credits do not end in \"$\"";
    if (card_ != nullptr) {
      card_->credits_length = length;
      std::copy_n(part_.begin() + at_, length, card_->credits.begin());
    }
    at_ += length;
    return nullptr;
  }

  const char* read_logo() {
    if (!left(4)) return "the card's logo is cut short";
    const std::uint16_t vertices = u16();
    const std::uint16_t faces = u16();
    if (vertices > kCardLogoVertexCapacity || faces > kCardLogoFaceCapacity) {
      return "the card's logo has more vertices or faces than there is room for";
    }
    // This one check covers the vertices, faces and letters, whose readers make none of their own.
    // With 8 vertices and 6 faces it asks for 48 + 60 + 30 = 138 bytes.
    if (!left(vertices * kCardVertexBytes + faces * kCardFaceBytes + kCardLetterCount * kCardLetterBytes)) {
      return "the card's logo is cut short";
    }
    if (card_ != nullptr) {
      card_->logo.vertex_count = vertices;
      card_->logo.face_count = faces;
    }
    if (const char* problem = read_vertices(vertices)) return problem;
    if (const char* problem = read_faces(vertices, faces)) return problem;
    return read_letters(vertices, faces);
  }

  const char* read_vertices(std::uint16_t count) {
    for (std::uint16_t v = 0; v < count; ++v) {
      // Braces evaluate their parts from left to right, which these reads need to get x, y and z
      // in file order.
      const Vec3 p{static_cast<std::int16_t>(u16()), static_cast<std::int16_t>(u16()),
                   static_cast<std::int16_t>(u16())};
      const std::int32_t distance =
          std::int32_t{p.x} * p.x + std::int32_t{p.y} * p.y + std::int32_t{p.z} * p.z;
      if (distance > kCardVertexMostRadiusSquared) return "a vertex of the card's logo lies too far out";
      if (card_ != nullptr) card_->logo.vertices[v] = p;
    }
    return nullptr;
  }

  // The corners first, then the sizes and the colours: a corner is checked
  // against the vertex count once its face's size is known.
  const char* read_faces(std::uint16_t vertices, std::uint16_t count) {
    const std::uint32_t corners_at = at_;
    // Moves on to the sizes. For 6 faces, counted from `corners_at`, the corners take bytes 0-47,
    // the sizes 48-53 and the colours 54-59.
    at_ += count * 8u;
    for (std::uint16_t f = 0; f < count; ++f) {
      const std::uint8_t size = part_[at_ + f];
      if (size != 3 && size != 4) return "a face of the card's logo has other than 3 or 4 corners";
      for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint32_t at = corners_at + f * 8u + i * 2u;
        const auto corner = static_cast<std::uint16_t>(part_[at] | part_[at + 1] << 8);
        // A triangle's fourth index goes unchecked but is still stored, so code that uses a face
        // has to go by its size.
        if (i < size && corner >= vertices)
          return "a face of the card's logo names a vertex it does not have";
        if (card_ != nullptr) card_->logo.faces[f][i] = corner;
      }
      if (card_ != nullptr) {
        card_->logo.face_sizes[f] = size;
        card_->logo.fixed_colours[f] = part_[at_ + count + f];
      }
    }
    at_ += count * 2u;
    return nullptr;
  }

  // Each letter must start at the sum of the counts before it: vertex counts of 8, 12 and 10 need
  // first vertices 0, 8 and 20, and a logo of exactly 30.
  const char* read_letters(std::uint16_t vertices, std::uint16_t faces) {
    std::uint32_t next_vertex = 0;
    std::uint32_t next_face = 0;
    for (std::uint32_t l = 0; l < kCardLetterCount; ++l) {
      LetterRange letter;
      letter.first_vertex = u16();
      letter.vertex_count = u16();
      letter.first_face = u16();
      letter.face_count = u16();
      letter.wall_colour = u8();
      letter.cap_colour = u8();
      if (std::cmp_not_equal(letter.first_vertex, next_vertex) ||
          std::cmp_not_equal(letter.first_face, next_face)) {
        return "the card's letters do not follow one another";
      }
      next_vertex += static_cast<std::uint32_t>(letter.vertex_count);
      next_face += static_cast<std::uint32_t>(letter.face_count);
      if (card_ != nullptr) card_->letters[l] = letter;
    }
    if (next_vertex != vertices || next_face != faces) return "the card's letters do not take the whole logo";
    return nullptr;
  }

  std::span<const std::uint8_t> part_;
  CardState* card_;
  std::uint32_t at_ = 0;
};

}  // namespace

const char* read_card(std::span<const std::uint8_t> part, CardState& card) {
  if (const char* problem = CardReader(part, nullptr).read()) return problem;
  // The same bytes pass the same checks again. Fields of a section the part does not name keep
  // their old contents, so has() must be asked before using them.
  return CardReader(part, &card).read();
}

void load_card(CardState& card, std::uint16_t picture_bytes_read, machine::Platform& platform,
               const MemoryPlan& memory) {
  if (picture_bytes_read < data_file::kPictureBytesRead) return;
  const auto handle = platform.open_data_file();
  if (!handle) return;
  const auto part = memory.render_buffer.bytes(platform.memory()).first(kCardMostBytes);
  platform.seek_file(*handle, kCardPosition);
  const std::uint16_t bytes_read = platform.read_bytes(*handle, part);
  platform.close_file(*handle);
  // Only bytes the file gave are passed on, so leftovers in the buffer cannot be read as a card.
  static_cast<void>(read_card(part.first(bytes_read), card));
}

}  // namespace demo

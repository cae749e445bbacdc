/*
 * Packs a picture into a header, its palette, and a stream of literals and marked runs. The marker
 * comes from choose_run_marker() and is then given to encode_picture(). Both split the pixels with
 * run_at(), so a colour found never to stand alone there does not reach the exception in
 * put_pixels().
 */
#include "picture/picture_encoder.h"

#include <stdexcept>

namespace content {

namespace {

// The count byte holds length - 1; as a run of 1 is never coded, 0 is free to stand for 257.
constexpr std::size_t kLongestRun = 257;
constexpr std::size_t kShortestCodedRun = 3;  // shorter ones cost less as literals

// The length of the run of equal pixels that starts at `at`.
std::size_t run_at(std::span<const std::uint8_t> pixels, std::size_t at) {
  // Starting one past `at` makes the result at least 1, so the callers' loops always advance; `at`
  // must lie inside the pixels.
  std::size_t end = at + 1;
  while (end < pixels.size() && pixels[end] == pixels[at]) ++end;
  return end - at;
}

void put_word(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// `length` pixels of one colour, as runs of at most 257 and, where they
// cost less, literals.
void put_pixels(std::vector<std::uint8_t>& out, std::uint8_t colour, std::size_t length,
                std::uint8_t marker) {
  while (length > 0) {
    // A run of 300 becomes 257 and 43. A run of 258 in the marker's colour becomes 256 and 2, as
    // 257 would leave one over.
    std::size_t take = length > kLongestRun ? kLongestRun : length;
    // Never leave a lone marker pixel behind the run.
    if (colour == marker && length - take == 1) --take;
    // A pair of the marker's colour is coded too, though it takes three bytes for two pixels: a
    // literal marker would read as the start of a run.
    if (take >= kShortestCodedRun || (colour == marker && take >= 2)) {
      out.push_back(marker);
      out.push_back(colour);
      out.push_back(static_cast<std::uint8_t>((take - 1) & 0xFF));  // 257 is stored as 0
    } else {
      if (colour == marker) throw std::invalid_argument("the run marker stands alone in the picture");
      out.insert(out.end(), take, colour);
    }
    length -= take;
  }
}

}  // namespace

std::optional<std::uint8_t> choose_run_marker(std::span<const std::uint8_t> pixels) {
  std::array<bool, 256> used{};
  std::array<bool, 256> alone{};
  for (std::size_t at = 0; at < pixels.size();) {
    const std::size_t length = run_at(pixels, at);
    used[pixels[at]] = true;
    if (length == 1) alone[pixels[at]] = true;
    at += length;
  }
  for (int c = 0; c < 256; ++c) {
    if (!used[static_cast<std::size_t>(c)]) return static_cast<std::uint8_t>(c);
  }
  // Reached only when all 256 colours are in use; a colour qualifies here if its shortest run is
  // two or more.
  for (int c = 0; c < 256; ++c) {
    if (!alone[static_cast<std::size_t>(c)]) return static_cast<std::uint8_t>(c);
  }
  return std::nullopt;
}

std::vector<std::uint8_t> encode_picture(std::span<const std::uint8_t> pixels, std::uint16_t width,
                                         std::uint16_t height, const std::array<std::uint8_t, 768>& palette,
                                         std::uint8_t marker) {
  if (pixels.size() != static_cast<std::size_t>(width) * height) {
    throw std::invalid_argument("the pixels are not width x height");
  }
  std::vector<std::uint8_t> out = {0, 0, 0, marker};
  put_word(out, width);
  put_word(out, height);
  out.insert(out.end(), palette.begin(), palette.end());
  for (std::size_t at = 0; at < pixels.size();) {
    const std::size_t length = run_at(pixels, at);
    put_pixels(out, pixels[at], length, marker);
    at += length;
  }
  return out;
}

}  // namespace content

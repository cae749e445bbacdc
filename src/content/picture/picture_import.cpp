/*
 * Turns a picture file into the closing picture by one of two routes. An indexed PNG that fits in
 * 320 x 200 keeps its indexes and palette order, and so its cycling lights; a larger PNG, one of
 * another colour type or a JPEG goes through picture_from_photo(). The kind is told from the
 * file's first bytes, after its size has been checked. Refusals are thrown as BuildError, while
 * `notes` gathers along the way what the user should know about an accepted picture.
 */
#include "picture/picture_import.h"

#include <algorithm>
#include <array>
#include <span>

#include "format/build_error.h"
#include "format/file_bytes.h"
#include "picture/closing_scene.h"
#include "picture/dac_level.h"
#include "picture/indexed_png_reader.h"
#include "picture/photo_picture.h"
#include "picture/picture_encoder.h"

namespace content {

namespace {

// More than any picture needs; a larger file is refused before it is read.
constexpr std::uint64_t kMostBytes = 64u << 20;
// The lights are 240 to 254; 255 lies outside the range and is not counted.
constexpr int kFirstLight = 240;
constexpr int kLights = 15;

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegSignature = {0xFF, 0xD8, 0xFF};

enum class Kind { kPng, kJpeg, kOther };

Kind kind_of(std::span<const std::uint8_t> bytes) {
  const auto starts_with = [bytes](std::span<const std::uint8_t> signature) {
    // The size is compared first, since std::equal would read past the end of a file shorter than
    // the signature.
    return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
  };
  if (starts_with(kPngSignature)) return Kind::kPng;
  if (starts_with(kJpegSignature)) return Kind::kJpeg;
  return Kind::kOther;
}

std::vector<std::uint8_t> read_picture_file(const std::filesystem::path& path) {
  const std::string name = path.string();
  // A file of exactly 64 MiB still passes.
  if (content::file_size(path) > kMostBytes) {
    throw BuildError(name + ": is larger than 64 MiB; the picture must be a PNG or JPEG of at most 64 MiB");
  }
  std::vector<std::uint8_t> bytes = read_file(path, kMostBytes);
  if (bytes.empty()) throw BuildError(name + ": is empty; the picture must be a PNG or a JPEG");
  return bytes;
}

// Both sides must fit: an indexed PNG of 320 x 201 takes the photo route.
bool fits_as_it_is(const PngHeader& header) {
  return header.indexed && header.width <= kSceneWidth && header.height <= kSceneHeight;
}

// The PNG's indexes and palette, centred on colour 0.
IndexedImage picture_as_it_is(const IndexedPng& png, const std::string& name,
                              std::vector<std::string>& notes) {
  // The pixels start as 0, so the border shows whatever colour the file's own palette has at index
  // 0, which need not be black.
  IndexedImage picture(kSceneWidth, kSceneHeight);
  std::transform(png.palette.begin(), png.palette.end(), picture.palette.begin(), dac_level);
  // Not negative, because fits_as_it_is() has passed. An odd remainder goes to the right and
  // bottom: 301 columns leave 9 on the left and 10 on the right.
  const int left = (kSceneWidth - png.width) / 2;
  const int top = (kSceneHeight - png.height) / 2;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      picture.set(left + x, top + y, png.pixels[static_cast<std::size_t>(y * png.width + x)]);
    }
  }
  if (png.width < kSceneWidth || png.height < kSceneHeight) {
    notes.push_back(name + ": " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                    " pixels, centred in the 320 x 200 closing picture on colour 0");
  }
  if (png.transparent) notes.push_back(name + ": its transparency is left out; the closing picture has none");
  return picture;
}

void note_lights(const IndexedImage& picture, const std::string& name, std::vector<std::string>& notes) {
  std::array<bool, kLights> used{};
  for (const std::uint8_t colour : picture.pixels()) {
    // Marks colours, not pixels, so a light used by a thousand pixels counts once.
    if (colour >= kFirstLight && colour < kFirstLight + kLights) used[colour - kFirstLight] = true;
  }
  const auto count = std::count(used.begin(), used.end(), true);
  if (count == 0) {
    notes.push_back(name + ": uses none of colours 240-254, which the closing turns as its lights, " +
                    "so this picture has no cycling lights");
  } else {
    notes.push_back(name + ": " + std::to_string(count) +
                    " of its colours 240-254 turn as the closing's lights");
  }
}

// The picture block marks its runs with a colour that never stands alone.
void check_run_marker(const IndexedImage& picture, const std::string& name) {
  // Only whether a marker exists matters here; its value is dropped.
  if (choose_run_marker(picture.pixels())) return;
  throw BuildError(name +
                   ": uses all 256 colours, each of them as a lone pixel somewhere, so none is left to mark "
                   "the picture's runs; leave one colour unused (or used only two or more pixels in a row)");
}

}  // namespace

IndexedImage picture_from_file(const std::filesystem::path& path, std::vector<std::string>& notes) {
  const std::string name = path.string();
  const std::vector<std::uint8_t> bytes = read_picture_file(path);
  const Kind kind = kind_of(bytes);
  if (kind == Kind::kOther) {
    throw BuildError(name +
                     ": is neither a PNG nor a JPEG (by its first bytes); the picture must be one of them");
  }
  if (kind == Kind::kPng) {
    // The header alone decides the route, so a PNG bound for the photo route does not have its
    // pixels decoded here.
    const PngHeader header = read_png_header(bytes, name);
    if (fits_as_it_is(header)) {
      IndexedImage picture = picture_as_it_is(read_indexed_png(bytes, name), name, notes);
      // Checked on the centred picture, because runs go on across row ends: with a border beside
      // it, the last pixel of a row no longer touches the first of the next.
      check_run_marker(picture, name);
      note_lights(picture, name, notes);
      return picture;
    }
    if (header.indexed) {
      notes.push_back(name + ": an indexed PNG of " + std::to_string(header.width) + " x " +
                      std::to_string(header.height) +
                      ", larger than 320 x 200, so it is scaled and its colours reduced as a photo's");
    }
  }
  // No marker check is needed on this route: the pixels use colours 0 to 239 at most, which leaves
  // 240 and up free to mark the runs.
  IndexedImage picture = picture_from_photo(bytes, name, notes);
  notes.push_back(name +
                  ": scaled to fit a 4:3 display, centred on black, in at most 239 colours; it has no "
                  "cycling lights (only an indexed PNG of at most 320 x 200 can use colours 240-254)");
  return picture;
}

}  // namespace content

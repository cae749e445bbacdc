#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "output/pending_file.h"
#include "png/palette_image.h"
#include "png/rgb_image.h"

namespace files {

// A PNG text chunk (tEXt): a keyword of Latin-1 letters and its text.
struct PngText {
  std::string keyword;
  std::string text;
};

// Writes an 8-bit RGB PNG with the given text chunks before the picture;
// returns false and says why in `error`.
bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error,
               std::span<const PngText> texts = {});

// The same into `file`, made for `path` and not yet given its name: for the
// pictures of a run, named with its other outputs when the run succeeds.
bool write_png_pending(const std::filesystem::path& path, const RgbImage& image, PendingFile& file,
                       std::string& error, std::span<const PngText> texts = {});

// Writes an 8-bit indexed PNG with all 256 colours of the palette, so that
// every index and colour comes back as written, with the given text chunks
// before the picture; returns false and says why in `error`.
bool write_indexed_png(const std::filesystem::path& path, const PaletteImage& image, std::string& error,
                       std::span<const PngText> texts = {});

// The same into `file`, made for `path` and not yet given its name.
bool write_indexed_png_pending(const std::filesystem::path& path, const PaletteImage& image,
                               PendingFile& file, std::string& error, std::span<const PngText> texts = {});

// The same into `file`, already pending (made by a PendingFolder); it is
// discarded on failure.
bool write_indexed_png_into(PendingFile& file, const PaletteImage& image, std::string& error,
                            std::span<const PngText> texts = {});

// The indexed PNG of write_indexed_png() as bytes in memory, for a picture
// that goes into another file; empty, and why in `error`, when it cannot
// be encoded.
[[nodiscard]] std::vector<std::uint8_t> indexed_png_bytes(const PaletteImage& image, std::string& error);

// The text chunk that names the retrace a picture of the display shows, so
// that kypsnow-record --png-at can be taken to that very frame.
[[nodiscard]] PngText retrace_text(std::uint64_t retrace);

}  // namespace files

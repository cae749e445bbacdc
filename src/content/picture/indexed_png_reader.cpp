/*
 * Reads a PNG held in memory through libpng, either its header alone or its palette and indexes
 * too. Both public functions hand a Source to read(), and libpng's callbacks share it as their
 * input and as the place for the error message. A failure jumps from on_error() back into read(),
 * which frees libpng's structures and returns false. Only then does refuse() throw, so this error
 * path sends no C++ exception through libpng's own frames.
 */
#include "picture/indexed_png_reader.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "format/build_error.h"

namespace content {

namespace {

// The bytes libpng reads from, and its complaint, kept for the message.
struct Source {
  std::span<const std::uint8_t> bytes;
  // Never beyond bytes.size(), so the subtraction in on_read() cannot wrap.
  std::size_t position = 0;
  char message[200] = "";
};

// libpng requires that an error handler does not return. The text is copied first, cut to 199
// characters, because refuse() needs it after the jump.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<Source*>(png_get_error_ptr(png));
  std::snprintf(source->message, sizeof source->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void on_read(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->bytes.size() - source->position) png_error(png, "the file ends inside the picture");
  std::copy_n(source->bytes.begin() + static_cast<std::ptrdiff_t>(source->position), count, out);
  source->position += count;
}

void take_palette(png_structp png, png_infop info, IndexedPng& out) {
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    out.colours = std::min(count, 256);
    for (std::size_t i = 0; i < static_cast<std::size_t>(out.colours); ++i) {
      out.palette[3 * i] = colours[i].red;
      out.palette[3 * i + 1] = colours[i].green;
      out.palette[3 * i + 2] = colours[i].blue;
    }
  }
  out.transparent = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
}

// Reads the header, and the palette and pixels too when `out` is given.
// Between setjmp and a longjmp from libpng only plain locals live, so that
// no destructor is skipped.
bool read(Source& source, PngHeader& header, IndexedPng* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // A jump from on_error() arrives here with a value other than 0. `png` and `info` are not
  // changed between setjmp and such a jump, so they can still be used to free the structures.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &source, on_read);
  png_read_info(png, info);
  header.width = static_cast<int>(png_get_image_width(png, info));
  header.height = static_cast<int>(png_get_image_height(png, info));
  header.indexed = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (out != nullptr && header.indexed) {
    // Must come before png_read_update_info() to count for the row size: 10 pixels of 4 bits are 5
    // bytes on file but 10 here.
    png_set_packing(png);  // 1, 2 and 4 bits per pixel to a byte each
    png_read_update_info(png, info);
    take_palette(png, info, *out);
    out->width = header.width;
    out->height = header.height;
    // The vector belongs to the caller, so a later jump out of libpng leaves its memory to the
    // caller's destructor.
    out->pixels.assign(static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.height), 0);
    for (int y = 0; y < header.height; ++y) {
      png_read_row(png,
                   out->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(header.width),
                   nullptr);
    }
    // Going on to the end chunk makes a file that is cut off behind its pixels fail as well.
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

[[noreturn]] void refuse(const std::string& name, const Source& source) {
  throw BuildError(name + ": cannot read this PNG (" +
                   (source.message[0] != '\0' ? source.message : "libpng failed") +
                   "); the picture must be a whole PNG or JPEG file");
}

}  // namespace

// Stops at the start of the pixel data, so damage further on shows only in read_indexed_png().
PngHeader read_png_header(std::span<const std::uint8_t> bytes, const std::string& name) {
  Source source{bytes};
  PngHeader header;
  if (!read(source, header, nullptr)) refuse(name, source);
  return header;
}

IndexedPng read_indexed_png(std::span<const std::uint8_t> bytes, const std::string& name) {
  Source source{bytes};
  PngHeader header;
  IndexedPng png;
  if (!read(source, header, &png)) refuse(name, source);
  return png;
}

}  // namespace content

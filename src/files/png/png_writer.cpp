#include "png/png_writer.h"

#include <png.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "output/pending_file.h"

namespace files {

namespace {

constexpr int kBitDepth = 8;
constexpr std::size_t kBytesPerPixel = 3;

// libpng's complaint, kept for the error message.
struct Failure {
  char message[200] = "";
  // The system's reason for a failed write, when there is one.
  int error_number = 0;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* failure = static_cast<Failure*>(png_get_error_ptr(png));
  failure->error_number = errno;
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  png_longjmp(png, 1);
}

void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

// The rows to encode and how: RGB, or indexes with their palette.
struct Encoding {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  const std::uint8_t* pixels = nullptr;
  const std::array<std::uint8_t, 768>* palette = nullptr;  // null for RGB
};

void set_palette(png_structp png, png_infop info, const std::array<std::uint8_t, 768>& palette) {
  std::array<png_color, 256> colours{};
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
}

// Between setjmp and a longjmp from libpng only plain locals live, so that
// no destructor is skipped.
bool encode(std::FILE* file, const Encoding& picture, std::vector<png_text>& texts, Failure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  const int colour_type = picture.palette != nullptr ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               kBitDepth, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (picture.palette != nullptr) set_palette(png, info, *picture.palette);
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    png_write_row(png, picture.pixels + static_cast<std::size_t>(y) * picture.stride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<png_text> text_chunks(std::span<const PngText> texts) {
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());  // libpng only reads them
    chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  return chunks;
}

// Writes the picture into `file`, pending already; discards it on failure.
bool write_into(PendingFile& file, const Encoding& picture, std::string& error,
                std::span<const PngText> texts) {
  std::vector<png_text> chunks = text_chunks(texts);
  errno = 0;
  std::FILE* out = std::fopen(file.temporary().c_str(), "wb");
  Failure failure;
  if (out == nullptr) failure.error_number = errno;
  const bool encoded = out != nullptr && encode(out, picture, chunks, failure);
  errno = 0;
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (out != nullptr && !closed && failure.error_number == 0) failure.error_number = errno;
  if (encoded && closed) return true;
  std::string why = failure.message;
  if (failure.error_number != 0) {
    why += why.empty() ? "" : ": ";
    why += std::strerror(failure.error_number);
  }
  error = "cannot write " + file.name().string() + ": " +
          (why.empty() ? "the picture could not be encoded" : why);
  file.discard();
  return false;
}

bool write_pending(const std::filesystem::path& path, const Encoding& picture, PendingFile& file,
                   std::string& error, std::span<const PngText> texts) {
  return file.create(path, error) && write_into(file, picture, error, texts);
}

// The indexes and palette of `image`, or none, with `error` naming `path`,
// when its pixels do not fill its size.
std::optional<Encoding> indexed(const std::filesystem::path& path, const PaletteImage& image,
                                std::string& error) {
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "cannot write " + path.string() + ": the picture's pixels do not fill its size";
    return std::nullopt;
  }
  return Encoding{image.width, image.height, static_cast<std::size_t>(image.width), image.pixels.data(),
                  &image.palette};
}

}  // namespace

bool write_png_pending(const std::filesystem::path& path, const RgbImage& image, PendingFile& file,
                       std::string& error, std::span<const PngText> texts) {
  const Encoding picture{image.width, image.height, static_cast<std::size_t>(image.width) * kBytesPerPixel,
                         image.pixels.data(), nullptr};
  return write_pending(path, picture, file, error, texts);
}

bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error,
               std::span<const PngText> texts) {
  // Whoever watches the folder (a viewer, a script waiting for a screenshot)
  // sees the picture only once it is whole.
  PendingFile file;
  return write_png_pending(path, image, file, error, texts) && file.commit(error);
}

std::vector<std::uint8_t> indexed_png_bytes(const PaletteImage& image, std::string& error) {
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "the picture's pixels do not fill its size";
    return {};
  }
  const Encoding picture{image.width, image.height, static_cast<std::size_t>(image.width),
                         image.pixels.data(), &image.palette};
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  if (out == nullptr) {
    error = "no memory for the picture";
    return {};
  }
  std::vector<png_text> no_texts;
  Failure failure;
  const bool encoded = encode(out, picture, no_texts, failure);
  const bool closed = std::fclose(out) == 0;
  std::vector<std::uint8_t> bytes;
  if (encoded && closed) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  if (bytes.empty())
    error = failure.message[0] != '\0' ? failure.message : "the picture could not be encoded";
  return bytes;
}

bool write_indexed_png_pending(const std::filesystem::path& path, const PaletteImage& image,
                               PendingFile& file, std::string& error, std::span<const PngText> texts) {
  const auto picture = indexed(path, image, error);
  return picture && write_pending(path, *picture, file, error, texts);
}

bool write_indexed_png_into(PendingFile& file, const PaletteImage& image, std::string& error,
                            std::span<const PngText> texts) {
  const auto picture = indexed(file.name(), image, error);
  if (picture && write_into(file, *picture, error, texts)) return true;
  file.discard();
  return false;
}

bool write_indexed_png(const std::filesystem::path& path, const PaletteImage& image, std::string& error,
                       std::span<const PngText> texts) {
  PendingFile file;
  return write_indexed_png_pending(path, image, file, error, texts) && file.commit(error);
}

PngText retrace_text(std::uint64_t retrace) { return {"Retrace", std::to_string(retrace)}; }

}  // namespace files

#include "png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// Between setjmp and a longjmp from libpng only plain locals live, so that
// no destructor is skipped.
bool encode(std::FILE* file, const RgbImage& image, std::vector<png_text>& texts, Failure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               kBitDepth, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * kBytesPerPixel;
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(y) * stride);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool encode_indexed(std::FILE* file, const PaletteImage& image, Failure& failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               kBitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    png_write_row(png,
                  image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Writes through a pending file, so that the PNG appears only when whole.
template <typename Encode>
bool write_whole(const std::filesystem::path& path, std::string& error, Encode encode_into) {
  PendingFile file;
  if (!file.create(path, error)) return false;
  std::FILE* out = std::fopen(file.temporary().c_str(), "wb");
  Failure failure;
  const bool encoded = out != nullptr && encode_into(out, failure);
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (!encoded || !closed) {
    error = "cannot write " + path.string() + (failure.message[0] != '\0' ? ": " : "") + failure.message;
    return false;
  }
  return file.commit(error);
}

}  // namespace

bool write_png_pending(const std::filesystem::path& path, const RgbImage& image, PendingFile& file,
                       std::string& error, std::span<const PngText> texts) {
  if (!file.create(path, error)) return false;
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());  // libpng only reads them
    chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  errno = 0;
  std::FILE* out = std::fopen(file.temporary().c_str(), "wb");
  Failure failure;
  if (out == nullptr) failure.error_number = errno;
  const bool encoded = out != nullptr && encode(out, image, chunks, failure);
  errno = 0;
  const bool closed = out != nullptr && std::fclose(out) == 0;
  if (out != nullptr && !closed && failure.error_number == 0) failure.error_number = errno;
  if (encoded && closed) return true;
  std::string why = failure.message;
  if (failure.error_number != 0) {
    why += why.empty() ? "" : ": ";
    why += std::strerror(failure.error_number);
  }
  error = "cannot write " + path.string() + ": " + (why.empty() ? "the picture could not be encoded" : why);
  file.discard();
  return false;
}

bool write_png(const std::filesystem::path& path, const RgbImage& image, std::string& error,
               std::span<const PngText> texts) {
  // Whoever watches the folder (a viewer, a script waiting for a screenshot)
  // sees the picture only once it is whole.
  PendingFile file;
  return write_png_pending(path, image, file, error, texts) && file.commit(error);
}

bool write_indexed_png(const std::filesystem::path& path, const PaletteImage& image, std::string& error) {
  if (image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
    error = "cannot write " + path.string() + ": the picture's pixels do not fill its size";
    return false;
  }
  return write_whole(path, error, [&image](std::FILE* out, Failure& failure) {
    return encode_indexed(out, image, failure);
  });
}

PngText retrace_text(std::uint64_t retrace) { return {"Retrace", std::to_string(retrace)}; }

}  // namespace files

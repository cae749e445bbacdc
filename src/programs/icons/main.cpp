// kypsnow-icons: makes the desktop icons from pictures of the running demo.
//
//   kypsnow-icons --out DIR --name NAME --sizes 16,32,... FRAME.png...
//
// Of the given 320x200 pictures (kypsnow-record's --png-at) it takes the one
// in which the logo covers the most pixels, the one where it faces the viewer,
// cuts a square around the logo and writes it scaled to each size as
// DIR/SIZExSIZE/apps/NAME.png, the layout of a hicolor icon theme.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "icons/icon_files.h"
#include "options/exit_codes.h"
#include "options/number_option.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/stop_signal.h"
#include "png/rgb_image.h"

namespace {

using programs::kExitFailed;

constexpr const char* kProgram = "kypsnow-icons";

// The logo turns above the ground band, which starts at row 168; below it
// the text lines fade.
constexpr int kLogoRowLimit = 168;
// The logo's faces are strongly coloured and warm, crimson to gold; the sky
// is a dark blue, the snow and the text are blue or pale, so a pixel whose
// brightest channel is its red, that lies far from its darkest, and that is
// not dark is the logo's.
constexpr int kMinimumSpread = 96;
constexpr int kMinimumBrightness = 96;
// Room around the logo in the icon, as a share of its larger side.
constexpr double kMargin = 0.08;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // three bytes a pixel, row by row

  [[nodiscard]] const std::uint8_t* at(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};

struct Box {
  int pixels = 0;  // logo pixels inside
  int left = 0;
  int top = 0;
  int right = 0;   // one past the last column
  int bottom = 0;  // one past the last row
  [[nodiscard]] int width() const { return right - left; }
  [[nodiscard]] int height() const { return bottom - top; }
};

std::optional<Picture> read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  Picture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

bool is_logo(const std::uint8_t* pixel) {
  const int brightest = std::max({pixel[0], pixel[1], pixel[2]});
  const int darkest = std::min({pixel[0], pixel[1], pixel[2]});
  return pixel[0] == brightest && brightest >= kMinimumBrightness && brightest - darkest >= kMinimumSpread;
}

std::optional<Box> logo_box(const Picture& picture) {
  std::optional<Box> box;
  for (int y = 0; y < std::min(picture.height, kLogoRowLimit); ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!is_logo(picture.at(x, y))) continue;
      if (!box) box = Box{0, x, y, x + 1, y + 1};
      ++box->pixels;
      box->left = std::min(box->left, x);
      box->right = std::max(box->right, x + 1);
      box->top = std::min(box->top, y);
      box->bottom = std::max(box->bottom, y + 1);
    }
  }
  return box;
}

// A square around the box with a margin, moved inside the picture where it
// would reach past an edge.
Box square_around(const Box& logo, const Picture& picture) {
  const int larger = std::max(logo.width(), logo.height());
  const int side = std::min({larger + 2 * static_cast<int>(larger * kMargin), picture.width, picture.height});
  const int left = std::clamp(logo.left + logo.width() / 2 - side / 2, 0, picture.width - side);
  const int top = std::clamp(logo.top + logo.height() / 2 - side / 2, 0, picture.height - side);
  return Box{0, left, top, left + side, top + side};
}

// Each pixel of the result is the average of the part of the square that it
// covers, weighted by how much of each source pixel it covers.
Picture scaled(const Picture& picture, const Box& square, int size) {
  Picture result;
  result.width = size;
  result.height = size;
  result.rgb.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3);
  const double step = static_cast<double>(square.width()) / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double sum[3] = {0, 0, 0};
      double total = 0;
      const double x0 = x * step;
      const double y0 = y * step;
      for (int sy = static_cast<int>(y0); sy < static_cast<int>(std::ceil(y0 + step)); ++sy) {
        const double cover_y = std::min<double>(sy + 1, y0 + step) - std::max<double>(sy, y0);
        for (int sx = static_cast<int>(x0); sx < static_cast<int>(std::ceil(x0 + step)); ++sx) {
          const double cover = cover_y * (std::min<double>(sx + 1, x0 + step) - std::max<double>(sx, x0));
          const std::uint8_t* pixel = picture.at(square.left + sx, square.top + sy);
          for (int c = 0; c < 3; ++c) sum[c] += cover * pixel[c];
          total += cover;
        }
      }
      std::uint8_t* out = &result.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                       static_cast<std::size_t>(x)) *
                                      3];
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(sum[c] / total + 0.5);
    }
  }
  return result;
}

// The --sizes list; nothing with `error` saying why when it is bad.
std::optional<std::vector<int>> parse_sizes(std::string_view text, std::string& error) {
  std::vector<int> sizes;
  for (;;) {
    const std::size_t comma = text.find(',');
    const auto size = programs::parse_whole_number("--sizes", text.substr(0, comma), 1, 1024, error);
    if (!size) {
      error += " (sizes separated by commas)";
      return std::nullopt;
    }
    if (std::find(sizes.begin(), sizes.end(), *size) != sizes.end()) {
      error = "--sizes names " + std::to_string(*size) + " twice: one icon would be lost";
      return std::nullopt;
    }
    sizes.push_back(static_cast<int>(*size));
    if (comma == std::string_view::npos) return sizes;
    text.remove_prefix(comma + 1);
  }
}

constexpr const char* kUsage =
    "usage: kypsnow-icons --out DIR --name NAME --sizes N,M,... FRAME.png...\n"
    "Makes the desktop icons from 320x200 pictures of the running demo\n"
    "(kypsnow-record --png-at): of the pictures, the one in which the logo covers\n"
    "the most pixels, cut to a square around the logo and scaled to each size, as\n"
    "DIR/SIZExSIZE/apps/NAME.png.\n"
    "\n"
    "  --out DIR        the icon theme's folder, made when missing\n"
    "  --name NAME      the icons' name\n"
    "  --sizes N,M,...  the sizes, 1 to 1024 pixels square, each once\n"
    "  -h, --help       show this text\n"
    "  --version        show the version\n"
    "\n"
    "The icons are given their names together once all are written: a failure or\n"
    "a stop signal leaves no new icon and every old one as it was.\n"
    "\n"
    "Exit status: 0 when every icon is written; 1 when a picture cannot be read,\n"
    "none shows the logo or an icon cannot be written; 2 for a bad option, a\n"
    "missing one or an icon that would replace a picture it reads; 128+N when\n"
    "stopped by signal N.\n";

constexpr programs::OptionSpec kOptions[] = {
    {"out", '\0', true},  {"name", '\0', true},     {"sizes", '\0', true},
    {"help", 'h', false}, {"version", '\0', false},
};

struct Request {
  std::filesystem::path out;
  std::string name;
  std::vector<int> sizes;
  std::vector<std::filesystem::path> frames;
  bool help = false;
  bool version = false;
};

// Takes one option or picture into the request; false with `error` saying why not.
bool take(Request& request, const programs::CommandItem& item, std::string& error) {
  if (item.is_operand()) {
    request.frames.emplace_back(item.value);
  } else if (item.is("help")) {
    request.help = true;
  } else if (item.is("version")) {
    request.version = true;
  } else if (item.is("sizes")) {
    auto sizes = parse_sizes(item.value, error);
    if (!sizes) return false;
    request.sizes = std::move(*sizes);
  } else if (item.value.empty()) {
    error = item.spelled() + " needs a name, not ''";
    return false;
  } else if (item.is("out")) {
    request.out = item.value;
  } else {
    request.name = item.value;
  }
  return true;
}

std::optional<Request> read_command_line(const std::vector<std::string>& args, std::string& error) {
  Request request;
  programs::OptionReader reader(args, kOptions);
  while (const auto item = reader.next()) {
    if (!take(request, *item, error)) return std::nullopt;
  }
  error = reader.error();
  if (!error.empty()) return std::nullopt;
  if (request.help || request.version) return request;
  if (request.out.empty()) error = "--out DIR is needed";
  if (request.name.empty()) error = "--name NAME is needed";
  if (request.sizes.empty()) error = "--sizes N,M,... is needed";
  if (request.frames.empty()) error = "no pictures given (FRAME.png...)";
  if (!error.empty()) return std::nullopt;
  return request;
}

// The picture in which the logo covers the most pixels, cut to a square
// around it and scaled to each size; nothing when a picture cannot be read
// or none shows the logo, which is said on stderr.
std::optional<std::vector<files::RgbImage>> icon_images(const Request& request) {
  std::optional<Picture> best;
  Box best_box;
  for (const auto& frame : request.frames) {
    if (files::stop_signal().load() != 0) return std::nullopt;
    auto picture = read_png(frame);
    if (!picture) {
      std::fprintf(stderr, "kypsnow-icons: cannot read %s as PNG\n", frame.c_str());
      return std::nullopt;
    }
    const auto box = logo_box(*picture);
    if (box && (!best || box->pixels > best_box.pixels)) {
      best = std::move(picture);
      best_box = *box;
    }
  }
  if (!best) {
    std::fputs("kypsnow-icons: none of the pictures shows the logo\n", stderr);
    return std::nullopt;
  }
  const Box square = square_around(best_box, *best);
  std::vector<files::RgbImage> images;
  for (const int size : request.sizes) {
    Picture icon = scaled(*best, square, size);
    images.push_back({icon.width, icon.height, std::move(icon.rgb)});
  }
  return images;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto request = read_command_line(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(request, kProgram, kUsage, error)) return *answer;

  // The icons are looked at before anything is read or made.
  const auto icons = icons::icon_files(request->out, request->name, request->sizes);
  const files::OutputCheck check = icons::check_icon_files(icons, request->frames);
  if (check.exit_code != 0) {
    std::fprintf(stderr, "kypsnow-icons: %s\n", check.error.c_str());
    return check.exit_code;
  }
  // Ctrl+C, a closed terminal or pipe ends it with no icon changed.
  files::install_stop_handlers();
  const auto images = icon_images(*request);
  if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
  if (!images) return kExitFailed;
  const bool written = icons::write_icons(icons, *images, error);
  if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
  if (!written) {
    std::fprintf(stderr, "kypsnow-icons: %s\n", error.c_str());
    return kExitFailed;
  }
  return programs::kExitOk;
}

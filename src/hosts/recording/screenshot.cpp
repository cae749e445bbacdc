/*
 * Chooses the folder for screenshots and saves a frame there as two PNG files. One
 * pictures_folder() gathers the environment and the text of user-dirs.dirs, and the other decides
 * from those values. save_screenshot() renders the frame both as a monitor picture and as colour
 * indexes, finds one stem that is free for both names, and commits the two pending files together.
 */
#include "recording/screenshot.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "capture/monitor_picture.h"
#include "output/pending_file.h"
#include "png/png_writer.h"

namespace hosts {

namespace {

// A relative path is refused even if it exists, and a path that cannot be checked counts as no
// folder.
bool is_folder(const std::filesystem::path& path) {
  std::error_code ignored;
  return path.is_absolute() && std::filesystem::is_directory(path, ignored);
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: a line
// XDG_PICTURES_DIR="$HOME/Pictures" or with an absolute path.
std::optional<std::string> user_dirs_pictures(std::string_view text, const std::optional<std::string>& home) {
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=\"";
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // The length test makes sure the final quote is not the opening one. A line that is just the
    // 18 characters of kKey also ends in a quote, and the length computed below would wrap around
    // to a huge number.
    if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    // For XDG_PICTURES_DIR="$HOME/Pictures", 33 characters long, this takes the 14 after the key
    // and leaves out the closing quote.
    std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    constexpr std::string_view kHome = "$HOME";
    if (value.rfind(kHome, 0) == 0) {
      // Without a home the value cannot be completed, so the file is treated as naming no folder.
      if (!home) return std::nullopt;
      value = *home + value.substr(kHome.size());
    }
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  // An empty variable counts as unset; otherwise an empty XDG_CONFIG_HOME would keep the file
  // under HOME from being read.
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return std::string(value);
}

std::string read_text(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty text, in which no pictures line is found.
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first free pair of names at `stem`, `stem`-2, `stem`-3, ...
std::string free_stem(const std::filesystem::path& folder, const std::string& stem, const std::string& size) {
  std::error_code ignored;
  for (int n = 1;; ++n) {
    const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
    if (!std::filesystem::exists(folder / (candidate + ".png"), ignored) &&
        !std::filesystem::exists(folder / (candidate + "-" + size + ".png"), ignored)) {
      return candidate;
    }
  }
}

}  // namespace

std::filesystem::path pictures_folder(std::optional<std::string> pictures_variable,
                                      std::optional<std::string> home, std::string_view user_dirs) {
  // A value that is no existing folder does not end the search; user-dirs.dirs is tried next, then
  // the current folder.
  if (pictures_variable && is_folder(*pictures_variable)) return *pictures_variable;
  if (const auto named = user_dirs_pictures(user_dirs, home); named && is_folder(*named)) return *named;
  return ".";
}

std::filesystem::path pictures_folder() {
  const auto home = variable("HOME");
  const auto config = variable("XDG_CONFIG_HOME");
  std::string user_dirs;
  // Just one file is consulted: with XDG_CONFIG_HOME set, the one under HOME is not tried, even if
  // the first is absent.
  if (config) {
    user_dirs = read_text(std::filesystem::path(*config) / "user-dirs.dirs");
  } else if (home) {
    user_dirs = read_text(std::filesystem::path(*home) / ".config" / "user-dirs.dirs");
  }
  return pictures_folder(variable("XDG_PICTURES_DIR"), home, user_dirs);
}

bool save_screenshot(const DisplayFrame& frame, const std::filesystem::path& folder, std::time_t when,
                     std::string& note) {
  files::RgbImage exact_rgb;
  render_display(frame, exact_rgb);
  files::RgbImage monitor;
  monitor_picture(exact_rgb, monitor);
  // Written in the display's own colour indexes, as kypsnow-record --png-at
  // writes the same retrace, byte for byte.
  files::PaletteImage exact;
  render_display_indexes(frame, exact);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "kypsnow-%Y%m%d-%H%M%S", &local);
  // Needed before the stem is chosen, as the second name contains it and both names must be free.
  const std::string size = std::to_string(exact.width) + "x" + std::to_string(exact.height);
  const std::string stem = free_stem(folder, stamp, size);
  const auto monitor_path = folder / (stem + ".png");
  const auto exact_path = folder / (stem + "-" + size + ".png");
  const files::PngText texts[] = {files::retrace_text(frame.retrace)};
  // The two pictures are one screenshot: both are named, or neither.
  files::PendingFile monitor_file;
  files::PendingFile exact_file;
  if (!files::write_png_pending(monitor_path, monitor, monitor_file, note, texts) ||
      !files::write_indexed_png_pending(exact_path, exact, exact_file, note, texts))
    return false;
  files::CommitBatch both;
  both.add(std::move(monitor_file));
  both.add(std::move(exact_file));
  if (!both.commit(note)) return false;
  // `note` carries the error text on the failing paths, so the success message is written only
  // after the commit.
  note = "screenshot saved as " + monitor_path.string() + " and, in the display's own " + size + " pixels, " +
         exact_path.filename().string() + " (retrace " + std::to_string(frame.retrace) + ")";
  return true;
}

}  // namespace hosts

// kypsnow: the demo in a window, in real time, with the keyboard.

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "options/exit_codes.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/pending_file.h"
#include "output/stop_signal.h"
#include "services/dos_files.h"
#include "shared/data_file_guards.h"
#include "window/window_identity.h"
#include "window/window_session.h"
#include "window/x_error_filter.h"

namespace {

constexpr const char* kProgram = "kypsnow";

constexpr const char* kUsage =
    "Usage: kypsnow [--save-keys FILE] [--data FILE | FILE] [-h | --help | --version]\n"
    "Runs the Christmas demo in a window, with its sound. Answer the questions\n"
    "with the keys they name; any key ends the running demo. When the program\n"
    "has ended, its last screen stays until a key, a click or the window's close.\n"
    "\n"
    "Keys the window keeps for itself:\n"
    "  Alt+Enter, F11          full screen and back\n"
    "  Ctrl+F5, Print Screen   save a screenshot: a 1280x960 PNG as the window\n"
    "                          shows it and one in the display's own pixels,\n"
    "                          in the pictures folder (XDG_PICTURES_DIR) or\n"
    "                          the current folder; each names the retrace it\n"
    "                          shows (its PNG text \"Retrace\")\n"
    "  Ctrl+F6                 start recording a video; pressed again (or at\n"
    "                          the program's end), kypsnow-record makes the\n"
    "                          range into an MP4 with sound in the background,\n"
    "                          beside the screenshots, with its key script\n"
    "Closing the window ends the demo.\n"
    "\n"
    "  --save-keys FILE   when the program ends, write every key the demo took,\n"
    "                     with its retrace, as a key script: kypsnow-record\n"
    "                     --keys-file FILE replays the run exactly, frame for\n"
    "                     frame (add --video run.mp4 for a video, --png-at N\n"
    "                     for the picture a screenshot shows)\n"
    "  --data FILE, FILE  play FILE as the data file: a card made with\n"
    "                     kypsnow-card, say; a folder stands for its\n"
    "                     kypsnow.dat (default: as below)\n"
    "  -h, --help         show this text\n"
    "  --version          show the version\n"
    "For runs without a display, and for videos and GIFs, use kypsnow-record.\n"
    "\n";

// Without a runtime directory no Wayland compositor can be reached, and the
// Wayland library says so on stderr when SDL tries it; so SDL is not to try.
// SDL_VIDEODRIVER in the environment still takes precedence.
void skip_unreachable_wayland() {
  const char* display = std::getenv("WAYLAND_DISPLAY");
  const bool reachable = std::getenv("XDG_RUNTIME_DIR") != nullptr ||
                         std::getenv("WAYLAND_SOCKET") != nullptr ||
                         (display != nullptr && display[0] == '/');
  if (reachable) return;
  std::string drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string_view name = SDL_GetVideoDriver(i);
    if (name == "wayland") continue;
    if (!drivers.empty()) drivers += ',';
    drivers += name;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

// SDL may settle on a driver that draws nowhere rather than fail.
bool has_display() {
  skip_unreachable_wayland();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool drawing_nowhere =
      driver == nullptr || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  if (!drawing_nowhere) return true;
  SDL_Quit();
  return false;
}

struct Options {
  std::filesystem::path save_keys;
  std::filesystem::path data_file;
  bool help = false;
  bool version = false;
};

constexpr programs::OptionSpec kOptions[] = {
    {"save-keys", '\0', true},
    {"data", '\0', true},
    {"help", 'h', false},
    {"version", '\0', false},
};

// The data file a --data value or the operand names: a folder stands for
// the kypsnow.dat in it.
std::filesystem::path data_file_named(const std::string& value) {
  std::error_code ignored;
  if (std::filesystem::is_directory(value, ignored))
    return std::filesystem::path(value) / machine::DosFiles::kDataFileName;
  return value;
}

// Takes the data file of --data or of the operand, once; false with `error`.
bool take_data_file(Options& options, const programs::CommandItem& item, std::string& error) {
  if (!options.data_file.empty()) {
    error = item.is_operand() ? "unexpected operand '" + item.value + "': one data file is played"
                              : "--data is given twice: one data file is played";
    return false;
  }
  if (item.value.empty()) {
    error = "--data needs a file name, not ''";
    return false;
  }
  options.data_file = data_file_named(item.value);
  return true;
}

// The command line; nothing, with `error` saying what is wrong, when it is bad.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options options;
  programs::OptionReader reader(args, kOptions);
  while (const auto item = reader.next()) {
    if (item->is_operand() || item->is("data")) {
      if (!take_data_file(options, *item, error)) return std::nullopt;
    } else if (item->is("help")) {
      options.help = true;
    } else if (item->is("version")) {
      options.version = true;
    } else if (item->value.empty()) {
      error = "--save-keys needs a file name, not ''";
      return std::nullopt;
    } else {
      options.save_keys = item->value;
    }
  }
  error = reader.error();
  if (!error.empty()) return std::nullopt;
  return options;
}

// A key log that could not be written at the end would lose the run; so
// the name is checked at once, as every program checks its outputs: not a
// folder or a device, not the data file in use or a name the demo would
// take for it, and a file can be made in its folder. 0, or the exit code.
int check_key_log(const std::filesystem::path& path) {
  const files::OutputCheck check =
      files::check_outputs({{"--save-keys", path}}, hosts::data_file_guards(machine::default_file_lookup()));
  // A clash names the option itself; a name that cannot be written does not.
  if (check.exit_code == files::kExitOutputsClash) std::fprintf(stderr, "kypsnow: %s\n", check.error.c_str());
  if (check.exit_code == files::kExitOutputRefused)
    std::fprintf(stderr, "kypsnow: --save-keys: %s\n", check.error.c_str());
  if (check.exit_code != 0) return check.exit_code;
  files::PendingFile probe;
  std::string error;
  if (probe.create(path, error)) return 0;
  std::fprintf(stderr, "kypsnow: --save-keys: %s\n", error.c_str());
  return files::kExitOutputRefused;
}

bool stats_wanted() {
  const char* value = std::getenv("KYPSNOW_STATS");
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  const auto process_start = std::chrono::steady_clock::now();
  std::string error;
  const auto options = parse_options(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(
          options, kProgram, std::string(kUsage) + machine::data_file_search_text() + ".\n", error))
    return *answer;
  if (!options->save_keys.empty()) {
    if (const int refused = check_key_log(options->save_keys)) return refused;
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  files::install_stop_handlers();
  hosts::filter_late_wakeup_errors();
  hosts::name_window_class();
  if (!has_display()) {
    std::fputs("kypsnow: no display available; use kypsnow-record for headless runs\n", stderr);
    return programs::kExitFailed;
  }
  const int status =
      hosts::run_window_session(files::stop_signal(), {process_start, stats_wanted(), options->save_keys,
                                                       options->data_file, files::stop_signal_descriptor()});
  SDL_Quit();
  return status;
}

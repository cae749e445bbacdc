// kypsnow-tune-wav: plays the data file's tune into a WAV file, to hear the
// arrangement while it is written. By default exactly as the demo plays it:
// its own player at the card's 10,000 samples a second, the same bytes that
// kypsnow-record --wav writes from the first row of music on. With
// --openmpt, a second opinion: libopenmpt, a tracker player of its own, at
// 44,100 Hz, which mixes in its own way (the module's tempo effects and
// finetunes keep it to the demo's timing and pitch).
//
//   kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--channels LIST]
//                    [--rows] [--openmpt]
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <libopenmpt/libopenmpt.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/mod_block.h"
#include "devices/emu_time.h"
#include "headless/wav_writer.h"
#include "options/exit_codes.h"
#include "options/number_option.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/output_target.h"
#include "output/pending_file.h"
#include "output/stop_signal.h"
#include "tune/channel_solo.h"
#include "tune/demo_player.h"

namespace {

constexpr const char* kProgram = "kypsnow-tune-wav";

constexpr const char* kUsage =
    "usage: kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--channels LIST]\n"
    "                        [--rows] [--openmpt]\n"
    "Plays the tune built from DIR into a WAV file: by default as the demo plays it,\n"
    "10,000 Hz 8-bit, the bytes kypsnow-record --wav writes; with --openmpt as\n"
    "libopenmpt plays the module, 44,100 Hz 16-bit: a second opinion from a tracker\n"
    "player of its own, not what the demo plays.\n"
    "\n"
    "  --data DIR     the sources of the tune (default: the source tree's data/)\n"
    "  --out FILE     the WAV file to write\n"
    "  --seconds N    how long to play, 0.1 to 3600 (default 90)\n"
    "  --channels LIST  play only these of the channels 0 to 3, as \"0\" or \"1,2,3\"\n"
    "                 (default: all); the song keeps its timing\n"
    "  --rows         also print where each row begins: its first sample and song\n"
    "                 position (the demo's player)\n"
    "  --openmpt      play through libopenmpt; --ours, the default, the demo's player\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "\n"
    "Exit status: 0 when written; 1 when the tune cannot be built or the file\n"
    "cannot be written; 2 for a bad option, a stray operand or no --out.\n";

constexpr programs::OptionSpec kOptions[] = {
    {"data", '\0', true},     {"out", '\0', true},   {"seconds", '\0', true},
    {"channels", '\0', true}, {"rows", '\0', false}, {"openmpt", '\0', false},
    {"ours", '\0', false},    {"help", 'h', false},  {"version", '\0', false},
};

constexpr double kLeastSeconds = 0.1;
constexpr double kMostSeconds = 3600;

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put_text(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// A 16-bit mono WAV file of the samples, written whole or not at all.
bool write_wav16(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate,
                 std::string& error) {
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_size);
  put_text(out, "RIFF");
  put32(out, 36 + data_size);
  put_text(out, "WAVEfmt ");
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  put_text(out, "data");
  put32(out, data_size);
  for (const std::int16_t sample : samples) put16(out, static_cast<std::uint16_t>(sample));
  return files::write_whole_file(path, out, error);
}

int second_opinion(const std::vector<std::uint8_t>& mod, const std::string& out, double seconds) {
  constexpr std::int32_t kRate = 44'100;
  openmpt::module player(mod);
  player.set_repeat_count(-1);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  std::size_t done = 0;
  while (done < samples.size() && files::stop_signal().load() == 0) {
    const auto got =
        player.read(kRate, std::min<std::size_t>(4096, samples.size() - done), samples.data() + done);
    if (got == 0) break;
    done += got;
  }
  samples.resize(done);
  std::string error;
  if (files::stop_signal().load() != 0) return programs::kExitFailed;
  if (!write_wav16(out, samples, kRate, error)) {
    if (files::stop_signal().load() != 0) return programs::kExitFailed;
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", error.c_str());
    return programs::kExitFailed;
  }
  std::printf("%s: %.1f s at %d Hz, a second opinion: libopenmpt %s's own player, not the demo's\n",
              out.c_str(), static_cast<double>(done) / kRate, kRate,
              openmpt::string::get("library_version").c_str());
  std::printf("libopenmpt: the song lasts %.1f s before it starts again\n", player.get_duration_seconds());
  return 0;
}

// "row at SAMPLE position P" for each row that begins within the file.
void print_rows(const content::tune::DemoPlayback& playback, std::size_t count) {
  for (const auto& row : playback.rows) {
    if (row.first_sample >= count) break;
    std::printf("row at %zu position %u\n", row.first_sample, static_cast<unsigned>(row.order_position));
  }
}

int as_the_demo(const std::vector<std::uint8_t>& mod, const std::string& out, double seconds, bool rows) {
  const auto count = static_cast<std::size_t>(seconds * 10'000);
  auto playback = content::tune::play_as_the_demo(mod, count);
  if (files::stop_signal().load() != 0) return programs::kExitFailed;
  playback.samples.resize(count);
  hosts::WavWriter wav;
  std::string error;
  if (!wav.open(out, error)) {
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", error.c_str());
    return programs::kExitFailed;
  }
  // A failed write is told with its reason when the file is finished.
  static_cast<void>(wav.append({playback.samples, 0, machine::kSecond / 10'000}));
  if (!wav.finish(error)) {
    if (files::stop_signal().load() != 0) return programs::kExitFailed;
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", error.c_str());
    return programs::kExitFailed;
  }
  std::printf("%s: %.1f s at 10,000 Hz, as the demo plays it\n", out.c_str(),
              static_cast<double>(count) / 10'000);
  if (rows) print_rows(playback, count);
  return 0;
}

struct Options {
  std::string data_dir = KYPSNOW_DATA_DIR;
  std::string out;
  double seconds = 90;
  std::array<bool, content::tune::kChannels> channels{true, true, true, true};
  bool rows = false;
  bool openmpt = false;
  bool help = false;
  bool version = false;
};

// "0" or "1,2,3": the channels to keep, each named once; nothing for any
// other text.
std::optional<std::array<bool, content::tune::kChannels>> channel_list(std::string_view text) {
  std::array<bool, content::tune::kChannels> keep{};
  for (std::size_t at = 0; at < text.size(); at += 2) {
    const char digit = text[at];
    if (digit < '0' || digit > '3' || keep[static_cast<std::size_t>(digit - '0')]) return std::nullopt;
    if (at + 1 < text.size() && text[at + 1] != ',') return std::nullopt;
    if (at + 2 == text.size()) return std::nullopt;  // a trailing comma
    keep[static_cast<std::size_t>(digit - '0')] = true;
  }
  if (text.empty()) return std::nullopt;
  return keep;
}

// Takes one option into `options`; false with `error` saying why not.
bool take_option(Options& options, const programs::CommandItem& item, std::string& error) {
  if (item.is("help")) {
    options.help = true;
  } else if (item.is("version")) {
    options.version = true;
  } else if (item.is("openmpt") || item.is("ours")) {
    options.openmpt = item.is("openmpt");  // --ours: the default, under the name it once needed
  } else if (item.is("rows")) {
    options.rows = true;
  } else if (item.is("seconds")) {
    const auto seconds = programs::parse_decimal("--seconds", item.value, kLeastSeconds, kMostSeconds, error);
    if (!seconds) return false;
    options.seconds = *seconds;
  } else if (item.is("channels")) {
    const auto channels = channel_list(item.value);
    if (!channels) {
      error = "--channels needs channel numbers 0 to 3 separated by commas, not '" + item.value + "'";
      return false;
    }
    options.channels = *channels;
  } else if (item.value.empty()) {
    error = item.spelled() + " needs a name, not ''";
    return false;
  } else {
    (item.is("data") ? options.data_dir : options.out) = item.value;
  }
  return true;
}

// The options, or nothing with `error` saying what is wrong with them: an
// unknown option, one without its value or with a bad one, an operand, or
// no --out.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
  Options options;
  if (!programs::read_options_only(args, kOptions, options, take_option, error)) return std::nullopt;
  if (options.out.empty() && !options.help && !options.version) {
    error = "--out FILE.wav is needed";
    return std::nullopt;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(options, kProgram, kUsage, error)) return *answer;
  // The output is looked at before the tune is played.
  const files::OutputCheck check = files::check_outputs(
      {{"--out", options->out}},
      files::files_in_folder(options->data_dir, "a source in --data " + options->data_dir));
  if (check.exit_code != 0) {
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", check.error.c_str());
    return check.exit_code;
  }
  // Ctrl+C, a closed terminal or pipe ends it with no partial file left.
  files::install_stop_handlers();
  try {
    auto mod = content::build_mod_block(options->data_dir);
    content::tune::keep_only_channels(mod, options->channels);
    const int status = options->openmpt ? second_opinion(mod, options->out, options->seconds)
                                        : as_the_demo(mod, options->out, options->seconds, options->rows);
    if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
    return status;
  } catch (const std::exception& failure) {
    if (const int stopped = programs::stopped_by_signal(kProgram)) return stopped;
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", failure.what());
    return programs::kExitFailed;
  }
}

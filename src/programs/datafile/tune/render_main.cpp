// kypsnow-tune-wav: plays the data file's tune into a WAV file, to hear the
// arrangement while it is written. By default exactly as the demo plays it:
// its own player at the card's 10,000 samples a second, the same bytes that
// kypsnow-record --wav writes from the first row of music on. With
// --openmpt, a second opinion: libopenmpt, a tracker player of its own, at
// 44,100 Hz, which mixes in its own way (the module's tempo effects and
// finetunes keep it to the demo's timing and pitch).
//
//   kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--openmpt]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <optional>
#include <string>
#include <vector>

#include "datafile/mod_block.h"
#include "datafile/tune/demo_player.h"
#include "devices/emu_time.h"
#include "headless/wav_writer.h"

namespace {

constexpr const char* kUsage =
    "usage: kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--openmpt]\n"
    "  plays the tune built from DIR (the source tree's data/ unless told) for N seconds (90,\n"
    "  at most 3600):\n"
    "  by default as the demo plays it, 10,000 Hz 8-bit, the bytes kypsnow-record --wav writes;\n"
    "  with --openmpt as libopenmpt plays the module, 44,100 Hz 16-bit: a second opinion\n"
    "  from a tracker player of its own, not what the demo plays\n";

void put32(std::ofstream& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
  out.write(bytes, 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}

bool write_wav16(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  std::ofstream out(path, std::ios::binary);
  const auto data_size = static_cast<std::uint32_t>(samples.size() * 2);
  out.write("RIFF", 4);
  put32(out, 36 + data_size);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate * 2);
  put16(out, 2);
  put16(out, 16);
  out.write("data", 4);
  put32(out, data_size);
  out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(data_size));
  return static_cast<bool>(out);
}

int second_opinion(const std::vector<std::uint8_t>& mod, const std::string& out, double seconds) {
  constexpr std::int32_t kRate = 44'100;
  openmpt::module player(mod);
  player.set_repeat_count(-1);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * kRate));
  std::size_t done = 0;
  while (done < samples.size()) {
    const auto got =
        player.read(kRate, std::min<std::size_t>(4096, samples.size() - done), samples.data() + done);
    if (got == 0) break;
    done += got;
  }
  samples.resize(done);
  if (!write_wav16(out, samples, kRate)) {
    std::fprintf(stderr, "kypsnow-tune-wav: cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %.1f s at %d Hz, a second opinion: libopenmpt %s's own player, not the demo's\n",
              out.c_str(), static_cast<double>(done) / kRate, kRate,
              openmpt::string::get("library_version").c_str());
  std::printf("libopenmpt: the song lasts %.1f s before it starts again\n", player.get_duration_seconds());
  return 0;
}

int as_the_demo(const std::vector<std::uint8_t>& mod, const std::string& out, double seconds) {
  const auto count = static_cast<std::size_t>(seconds * 10'000);
  auto playback = kypdat::tune::play_as_the_demo(mod, count);
  playback.samples.resize(count);
  hosts::WavWriter wav;
  std::string error;
  if (!wav.open(out, error) || !wav.append({playback.samples, 0, emu::kSecond / 10'000}) || !wav.close()) {
    std::fprintf(stderr, "kypsnow-tune-wav: cannot write %s%s%s\n", out.c_str(), error.empty() ? "" : ": ",
                 error.c_str());
    return 1;
  }
  std::printf("%s: %.1f s at 10,000 Hz, as the demo plays it\n", out.c_str(),
              static_cast<double>(count) / 10'000);
  return 0;
}

struct Options {
  std::string data_dir = KYPSNOW_DATA_DIR;
  std::string out;
  double seconds = 90;
  bool openmpt = false;
};

// The options, or nothing when one is unknown, lacks its value or has a bad
// one, or --out is missing.
std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--openmpt") == 0) {
      options.openmpt = true;
    } else if (std::strcmp(argv[i], "--ours") == 0) {
      options.openmpt = false;  // the default, under the name it once needed
    } else if (has_value && std::strcmp(argv[i], "--data") == 0) {
      options.data_dir = argv[++i];
    } else if (has_value && std::strcmp(argv[i], "--out") == 0) {
      options.out = argv[++i];
    } else if (has_value && std::strcmp(argv[i], "--seconds") == 0) {
      char* end = nullptr;
      options.seconds = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(options.seconds > 0 && options.seconds <= 3600)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (options.out.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    const auto mod = kypdat::build_mod_block(options->data_dir);
    return options->openmpt ? second_opinion(mod, options->out, options->seconds)
                            : as_the_demo(mod, options->out, options->seconds);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", error.what());
    return 1;
  }
}

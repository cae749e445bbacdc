// kypsnow-soak: the demo's frame loop, headless with sound and shading on,
// for a long run, checking after every pass what must always hold:
//  - no byte of the memory image changes outside what the frame loop writes
//    (the Screen, RenderBuffer, LogoFrame, TextLineBuffer, the mix buffers)
//    and what the BIOS and the sound chain write while it runs (the
//    keyboard's buffer and pointers, the card's interrupt vector);
//  - at most 149 falling flakes (colours 1 to 15) are on the Screen;
//  - the DAC holds the palette block's colours outside the text's block
//    (176 to 247), which alone the text fade changes;
//  - the card's output is never starved: its blocks follow each other
//    without a gap, and keep coming.
// Prints the passes, the time they took and what it saw; exits with 1 at
// the first pass that breaks a rule, naming it. A stop signal (Ctrl+C, a
// closed terminal) ends it at the next pass with the report of the passes
// checked until then. It writes no file.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "assets/data_file_layout.h"
#include "common/memory_plan.h"
#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "options/exit_codes.h"
#include "options/number_option.h"
#include "options/option_reader.h"
#include "options/standard_answers.h"
#include "output/stop_signal.h"
#include "services/dos_files.h"
#include "services/pc.h"
#include "services/platform.h"
#include "shell/start_up.h"

namespace {

namespace map = machine::memory_map;
namespace layout = demo::data_file;

constexpr std::uint64_t kDefaultPasses = 10'000'000;
// The text's block of colours, which the fade rewrites.
constexpr std::size_t kTextFirstColour = 176;
constexpr std::size_t kTextLastColour = 247;
constexpr int kMaxFlakes = 149;
// The IRQ the soak's answers name (7) has its vector at entry 8 + 7.
constexpr std::uint32_t kCardVector = map::kVectorTable + 4 * (8 + 7);
// The passes after the mode switch that start-up may still take before the
// rules are checked.
constexpr std::uint64_t kSettlingRetraces = 3;
// Between two of the card's blocks lies the handler's latency (some 20 us);
// more than a millisecond is a starved card. The card hands its blocks of at
// most 5 ms on at the machine's service points, which may lie a refresh
// (14.3 ms) apart: two refreshes without a block is a card that stopped.
constexpr machine::EmuTime kMaxAudioGap = machine::kMillisecond;
constexpr machine::EmuTime kMaxAudioSilence = 29 * machine::kMillisecond;

constexpr const char* kProgram = "kypsnow-soak";

constexpr const char* kUsage =
    "Usage: kypsnow-soak [--passes N] [--data FILE]\n"
    "Runs the demo's frame loop headless, with sound and shading on, for N passes\n"
    "(10,000,000 unless told) and checks its rules after every pass.\n"
    "  --passes N   how many passes to run and check\n"
    "  --data FILE  use FILE as kypsnow.dat\n"
    "  -h, --help   show this text\n"
    "  --version    show the version\n"
    "A stop signal ends the run at the next pass, with the report so far.\n"
    "Exit status: 0 when every rule held; 1 when one broke (it is named), the demo\n"
    "ended, the data file is missing or the report cannot be written; 2 for a bad\n"
    "option or a stray operand; 128+N when stopped by signal N.\n";

constexpr programs::OptionSpec kOptions[] = {
    {"passes", '\0', true},
    {"data", '\0', true},
    {"help", 'h', false},
    {"version", '\0', false},
};

struct Violation : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Options {
  std::uint64_t passes = kDefaultPasses;
  std::filesystem::path data_file;
  bool help = false;
  bool version = false;
};

// Takes one option into `options`; false with `error` saying why not.
bool take_option(Options& options, const programs::CommandItem& item, std::string& error) {
  if (item.is("help")) {
    options.help = true;
  } else if (item.is("version")) {
    options.version = true;
  } else if (item.is("passes")) {
    const auto passes = programs::parse_whole_number("--passes", item.value, 1, UINT64_MAX, error);
    if (!passes) return false;
    options.passes = *passes;
  } else if (item.value.empty()) {
    error = "--data needs a file name, not ''";
    return false;
  } else {
    options.data_file = item.value;
  }
  return true;
}

// The options, or nothing with `error` saying what is wrong with them.
std::optional<Options> parse(const std::vector<std::string>& args, std::string& error) {
  Options options;
  if (!programs::read_options_only(args, kOptions, options, take_option, error)) return std::nullopt;
  return options;
}

std::vector<std::uint8_t> palette_block(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(layout::kPaletteBlockPosition);
  std::vector<std::uint8_t> palette(layout::kPaletteSize);
  in.read(reinterpret_cast<char*>(palette.data()), static_cast<std::streamsize>(palette.size()));
  if (!in) throw Violation("cannot read the palette block of " + path.string());
  return palette;
}

// The memory the frame loop may write, sorted by address.
std::vector<demo::MemoryArea> written_areas() {
  const auto plan = demo::lay_out_memory(map::kProgramSegment, map::kConventionalMemoryEnd);
  std::vector<demo::MemoryArea> areas = {
      {kCardVector, 4},      {map::kKeyboardHead, map::kKeyboardBufferEnd - map::kKeyboardHead},
      plan.mix_buffer_1,     plan.mix_buffer_2,
      plan.render_buffer,    plan.logo_frame,
      plan.text_line_buffer, {map::kGraphicsMemory, 64'000},
  };
  std::sort(areas.begin(), areas.end(), [](const auto& a, const auto& b) { return a.address < b.address; });
  return areas;
}

class Soak {
 public:
  Soak(std::uint64_t passes, std::vector<std::uint8_t> palette)
      : passes_(passes),
        palette_(std::move(palette)),
        areas_(written_areas()),
        started_(std::chrono::steady_clock::now()) {}

  void on_retrace(machine::Pc& pc) {
    if (pc.vga.mode() != machine::Vga::kGraphicsMode) return;
    ++graphics_retraces_;
    if (graphics_retraces_ < kSettlingRetraces) return;
    const auto image = pc.memory.span(0, machine::PhysicalMemory::kSize);
    if (graphics_retraces_ == kSettlingRetraces) {
      baseline_.assign(image.begin(), image.end());
      started_ = std::chrono::steady_clock::now();
      return;
    }
    ++checked_;
    check_memory(image);
    check_flakes(image.subspan(map::kGraphicsMemory, 64'000));
    check_dac(pc.vga.dac());
    check_audio_flows(pc.now());
  }

  void on_audio(const machine::AudioBlock& block) {
    const machine::EmuTime end =
        block.start + static_cast<machine::EmuTime>(block.samples.size()) * block.period;
    if (checked_ > 0 && last_audio_end_ > 0) {
      const machine::EmuTime gap = block.start - last_audio_end_;
      max_gap_ = std::max(max_gap_, gap);
      if (gap > kMaxAudioGap) fail("the card's output stopped for " + std::to_string(gap / 1000) + " us");
    }
    samples_ += block.samples.size();
    last_audio_end_ = end;
  }

  [[nodiscard]] std::uint64_t checked() const { return checked_; }
  [[nodiscard]] int max_flakes() const { return max_flakes_; }
  [[nodiscard]] machine::EmuTime max_gap() const { return max_gap_; }
  [[nodiscard]] std::uint64_t samples() const { return samples_; }
  [[nodiscard]] std::chrono::steady_clock::time_point started() const { return started_; }
  [[nodiscard]] bool done() const { return checked_ >= passes_; }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw Violation("pass " + std::to_string(checked_) + ": " + what);
  }

  void check_memory(std::span<const std::uint8_t> image) const {
    std::uint32_t from = 0;
    for (const auto& area : areas_) {
      check_same(image, from, area.address);
      from = area.end();
    }
    check_same(image, from, machine::PhysicalMemory::kSize);
  }

  void check_same(std::span<const std::uint8_t> image, std::uint32_t from, std::uint32_t to) const {
    if (std::memcmp(image.data() + from, baseline_.data() + from, to - from) == 0) return;
    const auto at = std::mismatch(image.begin() + from, image.begin() + to, baseline_.begin() + from).first;
    char where[16];
    std::snprintf(where, sizeof where, "%05lXh", static_cast<unsigned long>(at - image.begin()));
    fail(std::string("a byte outside the frame loop's areas changed at ") + where);
  }

  void check_flakes(std::span<const std::uint8_t> screen) {
    const int flakes = static_cast<int>(
        std::count_if(screen.begin(), screen.end(), [](std::uint8_t c) { return c >= 1 && c <= 15; }));
    max_flakes_ = std::max(max_flakes_, flakes);
    if (flakes > kMaxFlakes) fail(std::to_string(flakes) + " falling flakes on the Screen");
  }

  void check_dac(const machine::DacTable& dac) const {
    const auto text_begin = dac.begin() + 3 * kTextFirstColour;
    const auto text_end = dac.begin() + 3 * (kTextLastColour + 1);
    if (!std::equal(dac.begin(), text_begin, palette_.begin()) ||
        !std::equal(text_end, dac.end(), palette_.begin() + (text_end - dac.begin()))) {
      fail("a colour outside the text's block is not the palette block's");
    }
  }

  void check_audio_flows(machine::EmuTime now) const {
    if (now - last_audio_end_ > kMaxAudioSilence) fail("the card has played nothing for two refreshes");
  }

  std::uint64_t passes_;
  std::vector<std::uint8_t> palette_;
  std::vector<demo::MemoryArea> areas_;
  std::vector<std::uint8_t> baseline_;
  std::uint64_t graphics_retraces_ = 0;
  std::uint64_t checked_ = 0;
  int max_flakes_ = 0;
  machine::EmuTime last_audio_end_ = 0;
  machine::EmuTime max_gap_ = 0;
  std::uint64_t samples_ = 0;
  // When the checks began (the run's start until then).
  std::chrono::steady_clock::time_point started_;
};

// Ends the run once every pass asked for has been checked, or a stop
// signal has come.
struct SoakDone {};

// Writes the report of the passes checked on stdout: kExitOk, or kExitFailed
// after saying on stderr that stdout could not be written (a full disk).
int report(const Soak& soak, const machine::Pc& pc) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - soak.started()).count();
  std::printf(
      "kypsnow-soak: %llu passes checked in %.1f s (%.0f a second), %.1f hours of the demo; at most %d "
      "falling "
      "flakes; %llu samples played, the longest gap between the card's blocks %lld us; every rule held\n",
      static_cast<unsigned long long>(soak.checked()), seconds, static_cast<double>(soak.checked()) / seconds,
      static_cast<double>(pc.now()) / static_cast<double>(machine::kSecond) / 3600.0, soak.max_flakes(),
      static_cast<unsigned long long>(soak.samples()), static_cast<long long>(soak.max_gap() / 1000));
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return programs::kExitOk;
  // A reader gone (SIGPIPE) is a stop signal, said by the caller.
  if (files::stop_signal().load() == 0)
    std::fprintf(stderr, "kypsnow-soak: cannot write the report: %s\n", std::strerror(errno));
  return programs::kExitFailed;
}

// After a stop signal: says after how many passes, and gives 128 plus its
// number.
int stopped(const Soak& soak) {
  const int number = files::stop_signal().load();
  std::fprintf(stderr, "kypsnow-soak: stopped by signal %d after %llu passes\n", number,
               static_cast<unsigned long long>(soak.checked()));
  return programs::kExitSignalBase + number;
}

int run(const Options& options) {
  machine::FileLookup lookup = machine::default_file_lookup();
  lookup.data_file_override = options.data_file;
  std::string error;
  // Sound on at IRQ 7 and 220h, shading on; no key ends the demo.
  const auto keys = hosts::parse_key_script("y 7 2 y", error);
  hosts::HeadlessHost host(*keys, machine::kNever);
  machine::Pc pc(host, lookup, {machine::SoundCardKind::present, &host});
  machine::Platform platform(pc);

  const auto data_file = machine::find_data_file(lookup);
  if (!data_file) {
    std::fprintf(stderr, "kypsnow-soak: %s\n", machine::data_file_not_found(lookup).c_str());
    return programs::kExitFailed;
  }
  Soak soak(options.passes, palette_block(*data_file));
  host.add_audio_observer([&soak](const machine::AudioBlock& block) { soak.on_audio(block); });
  host.set_retrace_observer([&soak](std::uint64_t, machine::Pc& machine) {
    soak.on_retrace(machine);
    if (soak.done() || files::stop_signal().load() != 0) throw SoakDone{};
  });

  try {
    const int status = demo::run_demo(platform);
    std::fprintf(stderr, "kypsnow-soak: the demo ended with exit code %d after %llu passes\n", status,
                 static_cast<unsigned long long>(soak.checked()));
    return programs::kExitFailed;
  } catch (const SoakDone&) {
  } catch (const Violation& violation) {
    std::fprintf(stderr, "kypsnow-soak: %s\n", violation.what());
    return programs::kExitFailed;
  }
  const int status = report(soak, pc);
  if (files::stop_signal().load() != 0) return stopped(soak);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = parse(programs::arguments(argc, argv), error);
  if (const auto answer = programs::standard_answer(
          options, kProgram, std::string(kUsage) + machine::data_file_search_text() + ".\n", error))
    return *answer;
  // Ctrl+C ends a long soak with its report so far.
  files::install_stop_handlers();
  try {
    return run(*options);
  } catch (const Violation& violation) {
    std::fprintf(stderr, "kypsnow-soak: %s\n", violation.what());
    return programs::kExitFailed;
  }
}

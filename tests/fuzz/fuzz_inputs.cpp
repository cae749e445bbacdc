#include "fuzz_inputs.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "assets/picture.h"
#include "common/memory_plan.h"
#include "common/sound_state.h"
#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "mod/music.h"
#include "record/record_options.h"
#include "services/pc.h"
#include "services/platform.h"
#include "shell/start_up.h"

namespace fuzz {

namespace {

// One file per process, rewritten for every input: the emulated DOS reads
// the host's files. /dev/shm keeps it off the disk where there is one.
const std::filesystem::path& input_file_path() {
  static const std::filesystem::path path = [] {
    const std::filesystem::path shm = "/dev/shm";
    const auto folder = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    return folder / ("kypsnow-fuzz-" + std::to_string(::getpid()) + ".dat");
  }();
  return path;
}

struct InputFile {
  explicit InputFile(std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(input_file_path().c_str(), "wb");
    if (file == nullptr) return;
    // fwrite must not be handed the null pointer of an empty input.
    written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
  }
  ~InputFile() { std::filesystem::remove(input_file_path()); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  [[nodiscard]] machine::FileLookup lookup() const {
    machine::FileLookup files;
    files.data_file_override = input_file_path();
    return files;
  }

  bool written = false;
};

hosts::KeyScript script(std::string_view keys) {
  std::string error;
  auto parsed = hosts::parse_key_script(keys, error);
  return parsed ? *parsed : hosts::KeyScript{};
}

constexpr std::string_view kFileError = "File Error.  Program Aborted.";
// The frame loop ends at retrace 200, the closing picture at 215; the
// credits' fake error then takes Escape. Far more than the run needs.
constexpr std::uint64_t kRetraceLimit = 2000;

std::string run_whole_demo(const InputFile& file, std::string_view keys, std::string_view which) {
  hosts::HeadlessHost host(script(keys), kRetraceLimit);
  std::string console;
  host.set_console_sink([&console](std::string_view text) { console.append(text); });
  machine::Pc pc(host, file.lookup(), {machine::SoundCardKind::present, &host});
  machine::Platform platform(pc);
  int status = -1;
  try {
    status = demo::run_demo(platform);
  } catch (const machine::RunStopped&) {
    return std::string(which) + ": the run did not end by retrace " + std::to_string(kRetraceLimit);
  }
  if (pc.files.open_count() != 0) return std::string(which) + ": the data file was left open";
  if (status == 0) return {};
  if (status == 1 && console.find(kFileError) != std::string::npos) return {};
  return std::string(which) + ": ended with exit code " + std::to_string(status) + " without the file error";
}

bool unchanged(std::span<const std::uint8_t> bytes, std::uint8_t fill) {
  return std::all_of(bytes.begin(), bytes.end(), [fill](std::uint8_t b) { return b == fill; });
}

// The memory outside `areas` (sorted, not overlapping) is the same in both.
bool same_outside(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                  const std::vector<demo::MemoryArea>& areas) {
  std::uint32_t from = 0;
  for (const auto& area : areas) {
    if (!std::equal(before.begin() + from, before.begin() + area.address, after.begin() + from)) return false;
    from = area.end();
  }
  return std::equal(before.begin() + from, before.end(), after.begin() + from);
}

}  // namespace

std::string run_data_file(std::span<const std::uint8_t> bytes) {
  const InputFile file(bytes);
  if (!file.written) return {};
  std::string failure = run_whole_demo(file, "y 7 2 y space@200 x@215 esc", "with sound");
  if (failure.empty()) failure = run_whole_demo(file, "n n space@200 x@215 esc", "without sound");
  return failure;
}

std::string run_picture(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kFill = 0xA5;
  std::vector<std::uint8_t> picture_buffer(demo::kPictureBufferSize, kFill);
  const auto block = bytes.first(std::min<std::size_t>(bytes.size(), demo::data_file::kPictureBytesRead));
  demo::decode_picture(block, picture_buffer);
  const std::span<const std::uint8_t> out(picture_buffer);
  if (!unchanged(out.subspan(demo::kPictureShownBytes), kFill)) return "written beyond the 200 rows of 320";
  if (block.size() < demo::data_file::kPictureHeaderSize) {
    return unchanged(out, kFill) ? "" : "written from a block without its header";
  }
  const auto header = demo::read_picture_header(block);
  const std::uint32_t rows = std::min<std::uint32_t>(header.height, demo::kPictureShownRows);
  if (!unchanged(out.subspan(rows * demo::kPictureRowBytes), kFill))
    return "written below the picture's rows";
  for (std::uint32_t row = 0; row < rows && header.width < demo::kPictureRowBytes; ++row) {
    const auto beyond =
        out.subspan(row * demo::kPictureRowBytes + header.width, demo::kPictureRowBytes - header.width);
    if (!unchanged(beyond, kFill)) return "written beyond the picture's width in row " + std::to_string(row);
  }
  return {};
}

std::string run_mod(std::span<const std::uint8_t> bytes) {
  const InputFile file(bytes.first(std::min<std::size_t>(bytes.size(), demo::data_file::kModBlockLimit)));
  if (!file.written) return {};
  hosts::HeadlessHost host({}, kRetraceLimit);
  machine::Pc pc(host, file.lookup());
  machine::Platform platform(pc);
  const auto memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  const auto image = pc.memory.span(0, machine::PhysicalMemory::kSize);
  const std::vector<std::uint8_t> before(image.begin(), image.end());

  demo::MusicState music;
  demo::SoundState sound;
  music.rate_index = demo::kStartRateIndex;
  sound.buffer_length = {1320, 1320};
  if (demo::load_mod(music, platform, memory) != 1) return "the tune's file could not be opened";
  demo::setup_rate(music);
  demo::read_row(music, platform, memory);
  for (int row = 0; row < demo::kRowsPerPattern; ++row) {
    sound.mix_state = row % 2 == 0 ? 3 : 4;
    demo::mix_if_due(music, sound, platform, memory);
  }
  const demo::MemoryArea stores{memory.pattern_store.address,
                                memory.sample_store.end() - memory.pattern_store.address};
  if (!same_outside(before, image, {memory.mix_buffer_1, memory.mix_buffer_2, stores})) {
    return "memory outside the stores and the mix buffers changed";
  }
  return {};
}

std::string run_record_options(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::vector<std::string> args;
  for (std::size_t from = 0;;) {
    const auto nul = text.find('\0', from);
    args.emplace_back(text.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
    if (nul == std::string_view::npos) break;
    from = nul + 1;
  }
  std::string error;
  if (!programs::record::parse_options(args, error) && error.empty())
    return "options refused without a reason";
  error.clear();
  if (!hosts::parse_key_script(text, error) && error.empty()) return "key script refused without a reason";
  return {};
}

}  // namespace fuzz

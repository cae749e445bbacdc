#include "datafile/tune/demo_player.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "datafile/data_file.h"
#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "mod/music.h"
#include "services/pc.h"
#include "services/platform.h"

namespace kypdat::tune {

namespace {

// The emulated DOS reads the module from a file, which gets a name no
// other file has (made by mkstemp), so that several playbacks may run at
// once and no file already in the temporary folder is written over.
std::filesystem::path module_file() {
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "kypsnow-tune-XXXXXX").string();
  const int fd = mkstemp(pattern.data());
  if (fd < 0) throw std::runtime_error("cannot make a temporary file: " + std::string(std::strerror(errno)));
  close(fd);
  return pattern;
}

}  // namespace

DemoPlayback play_as_the_demo(const std::vector<std::uint8_t>& module, std::size_t count) {
  const auto file = module_file();
  write_file(file, module);
  hosts::HeadlessHost host({}, 1);
  emu::Pc pc(host, emu::FileLookup{file, {}});
  emu::Platform platform(pc);
  const auto memory =
      kyp::lay_out_memory(emu::memory_map::kProgramSegment, emu::memory_map::kConventionalMemoryEnd);
  kyp::MusicState music;
  kyp::SoundState sound;
  music.rate_index = 1;
  sound.buffer_length = {1320, 1320};
  kyp::load_mod(music, platform, memory);
  std::filesystem::remove(file);
  kyp::setup_rate(music);
  kyp::read_row(music, platform, memory);
  DemoPlayback playback;
  for (std::size_t buffer = 0; playback.samples.size() < count; buffer ^= 1) {
    playback.rows.push_back({playback.samples.size(), music.song.order_position});
    sound.mix_state = buffer == 0 ? 3 : 4;
    kyp::mix_if_due(music, sound, platform, memory);
    const auto& area = buffer == 0 ? memory.mix_buffer_1 : memory.mix_buffer_2;
    const auto row = pc.memory.span(area.address, music.row_length);
    playback.samples.insert(playback.samples.end(), row.begin(), row.end());
  }
  return playback;
}

}  // namespace kypdat::tune

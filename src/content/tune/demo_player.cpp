#include "tune/demo_player.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "devices/memory_map.h"
#include "format/file_bytes.h"
#include "mod/music.h"
#include "services/host.h"
#include "services/pc.h"
#include "services/platform.h"

namespace content::tune {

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

// The machine the tune plays on runs no program loop: only the DOS file
// service and the memory are used, so its host has nothing to do.
class IdleHost final : public machine::Host {
 public:
  machine::EmuTime wait_until(machine::EmuTime /*now*/, machine::EmuTime target) override { return target; }
  void keep_pace(machine::EmuTime /*now*/) override {}
  void retrace_began(std::uint64_t /*number*/, machine::Pc& /*pc*/) override {}
  void feed_keys(machine::BiosKeyboard& /*keyboard*/, bool /*program_asks*/) override {}
  [[nodiscard]] bool keys_exhausted() const override { return true; }
  [[nodiscard]] bool quit_requested() const override { return false; }
  void console_output(std::string_view /*text*/) override {}
};

}  // namespace

DemoPlayback play_as_the_demo(const std::vector<std::uint8_t>& module, std::size_t count) {
  const auto file = module_file();
  write_file(file, module);
  IdleHost host;
  machine::Pc pc(host, machine::FileLookup{file, {}});
  machine::Platform platform(pc);
  const auto memory =
      demo::lay_out_memory(machine::memory_map::kProgramSegment, machine::memory_map::kConventionalMemoryEnd);
  demo::MusicState music;
  demo::SoundState sound;
  music.rate_index = 1;
  sound.buffer_length = {1320, 1320};
  demo::load_mod(music, platform, memory);
  std::filesystem::remove(file);
  demo::setup_rate(music);
  demo::read_row(music, platform, memory);
  DemoPlayback playback;
  for (std::size_t buffer = 0; playback.samples.size() < count; buffer ^= 1) {
    playback.rows.push_back({playback.samples.size(), music.song.order_position});
    sound.mix_state = static_cast<std::uint16_t>(demo::kBufferFreeReport + buffer);
    demo::mix_if_due(music, sound, platform, memory);
    const auto& area = buffer == 0 ? memory.mix_buffer_1 : memory.mix_buffer_2;
    const auto row = pc.memory.span(area.address, music.row_length);
    playback.samples.insert(playback.samples.end(), row.begin(), row.end());
  }
  return playback;
}

}  // namespace content::tune

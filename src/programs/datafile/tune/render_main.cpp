// kypsnow-tune-wav: plays the data file's tune into a WAV file, to hear the
// arrangement while it is written: with libopenmpt, a tracker player of its
// own, at 44,100 Hz, or with --ours by the demo's own player, row by row as
// the sound card would get it, at 10,000 Hz.
//
//   kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--ours]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "datafile/data_file.h"
#include "datafile/mod_block.h"
#include "devices/memory_map.h"
#include "headless/headless_host.h"
#include "mod/music.h"
#include "services/pc.h"
#include "services/platform.h"

namespace {

void put32(std::ofstream& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                         static_cast<char>(v >> 24)};
  out.write(bytes, 4);
}
void put16(std::ofstream& out, std::uint16_t v) {
  const char bytes[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out.write(bytes, 2);
}

void write_wav(const std::string& path, const std::vector<std::int16_t>& samples, std::uint32_t rate) {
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
}

std::vector<std::int16_t> play_with_openmpt(const std::vector<std::uint8_t>& mod, std::size_t count,
                                            std::int32_t rate) {
  openmpt::module player(mod);
  player.set_repeat_count(-1);
  std::vector<std::int16_t> samples(count);
  std::size_t done = 0;
  while (done < samples.size()) {
    const auto got =
        player.read(rate, std::min<std::size_t>(4096, samples.size() - done), samples.data() + done);
    if (got == 0) break;
    done += got;
  }
  samples.resize(done);
  std::printf("libopenmpt: the song lasts %.1f s before it starts again\n", player.get_duration_seconds());
  return samples;
}

// The demo's player on an emulated PC, each buffer mixed as soon as it is
// reported free, one after the other.
std::vector<std::int16_t> play_with_ours(const std::vector<std::uint8_t>& mod, std::size_t count) {
  const auto file = std::filesystem::temp_directory_path() / "kypsnow-tune-wav.mod";
  kypdat::write_file(file, mod);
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
  std::vector<std::int16_t> samples;
  for (std::size_t buffer = 0; samples.size() < count; buffer ^= 1) {
    sound.mix_state = static_cast<std::uint16_t>(kyp::kBufferFreeReport + buffer);
    kyp::mix_if_due(music, sound, platform, memory);
    const auto& area = buffer == 0 ? memory.mix_buffer_1 : memory.mix_buffer_2;
    for (const auto byte : pc.memory.span(area.address, music.row_length)) {
      samples.push_back(static_cast<std::int16_t>((byte - 128) * 256));
    }
  }
  samples.resize(count);
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir = KYPSNOW_DATA_DIR;
  std::string out;
  double seconds = 90;
  bool ours = false;
  for (int i = 1; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--ours") == 0) {
      ours = true;
    } else if (has_value && std::strcmp(argv[i], "--data") == 0) {
      data_dir = argv[++i];
    } else if (has_value && std::strcmp(argv[i], "--out") == 0) {
      out = argv[++i];
    } else if (has_value && std::strcmp(argv[i], "--seconds") == 0) {
      seconds = std::stod(argv[++i]);
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: kypsnow-tune-wav [--data DIR] --out FILE.wav [--seconds N] [--ours]\n");
    return 2;
  }
  try {
    const auto mod = kypdat::build_mod_block(data_dir);
    const std::int32_t rate = ours ? 10'000 : 44'100;
    const auto count = static_cast<std::size_t>(seconds * rate);
    const auto samples = ours ? play_with_ours(mod, count) : play_with_openmpt(mod, count, rate);
    write_wav(out, samples, static_cast<std::uint32_t>(rate));
    std::printf("%s: %.1f s at %d Hz\n", out.c_str(), static_cast<double>(samples.size()) / rate, rate);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kypsnow-tune-wav: %s\n", error.what());
    return 1;
  }
  return 0;
}

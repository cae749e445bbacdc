#pragma once

#include <string>
#include <string_view>

#include "headless/headless_host.h"
#include "services/pc.h"
#include "services/platform.h"

namespace test {

// The demo's own data file, as the build makes it.
inline machine::FileLookup demo_data_file() {
  machine::FileLookup lookup;
  lookup.data_file_override = KYPSNOW_TEST_DATA_FILE;
  return lookup;
}

// A data file name that is never found.
inline machine::FileLookup no_data_file() { return {}; }

// A headless PC with a key script, that keeps what the program printed; its
// DOS finds the demo's data file unless told otherwise.
struct TestMachine {
  explicit TestMachine(std::string_view keys = "", std::uint64_t frame_limit = 100'000,
                       machine::FileLookup lookup = demo_data_file(), machine::SoundCardSetup sound_card = {})
      : host(parse(keys), frame_limit), pc(host, std::move(lookup), sound_card), platform(pc) {
    host.set_console_sink([this](std::string_view text) { console.append(text); });
  }

  static hosts::KeyScript parse(std::string_view keys) {
    std::string error;
    auto script = hosts::parse_key_script(keys, error);
    return script ? *script : hosts::KeyScript{};
  }

  // The text screen's characters of one row, trailing blanks removed.
  [[nodiscard]] std::string text_row(int row) const {
    std::string line;
    for (int column = 0; column < machine::Vga::kTextColumns; ++column) {
      line.push_back(
          static_cast<char>(pc.memory.read8(0xB8000 + 2u * static_cast<unsigned>(row * 80 + column))));
    }
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }

  hosts::HeadlessHost host;
  machine::Pc pc;
  machine::Platform platform;
  std::string console;
};

}  // namespace test

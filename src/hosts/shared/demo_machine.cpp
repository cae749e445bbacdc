#include "shared/demo_machine.h"

#include <utility>

#include "assets/font_and_palette.h"
#include "services/dos_prompt.h"
#include "shell/start_up.h"

namespace hosts {

DemoMachine::DemoMachine(emu::Host& host, emu::FileLookup lookup, emu::SoundCardSetup sound_card)
    : pc_(host, std::move(lookup), sound_card), platform_(pc_) {}

int DemoMachine::run() {
  emu::show_command_at_prompt(pc_.vga, "kypsnow");
  return kyp::run_demo(platform_);
}

std::optional<std::string> DemoMachine::data_file_report(int exit_code) const {
  return pc_.files.data_file_report(exit_code == kyp::kFileErrorExitCode);
}

}  // namespace hosts

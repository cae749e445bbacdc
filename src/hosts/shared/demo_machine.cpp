#include "shared/demo_machine.h"

#include <utility>

#include "assets/font_and_palette.h"
#include "services/dos_prompt.h"
#include "shell/start_up.h"

namespace hosts {

DemoMachine::DemoMachine(machine::Host& host, machine::FileLookup lookup, machine::SoundCardSetup sound_card)
    : pc_(host, std::move(lookup), sound_card), platform_(pc_) {}

int DemoMachine::run() {
  machine::show_command_at_prompt(pc_.vga, "kypsnow");
  return demo::run_demo(platform_);
}

std::optional<std::string> DemoMachine::data_file_report(int exit_code) const {
  return pc_.files.data_file_report(exit_code == demo::kFileErrorExitCode);
}

}  // namespace hosts

#pragma once

#include <optional>
#include <string>

#include "services/pc.h"
#include "services/platform.h"

namespace hosts {

// The PC that every host boots: the machine with the host, the data-file
// lookup and the sound card it was given, standing at the DOS prompt, ready
// to run the demo as the user typed "kypsnow".
class DemoMachine {
 public:
  DemoMachine(machine::Host& host, machine::FileLookup lookup, machine::SoundCardSetup sound_card);
  DemoMachine(const DemoMachine&) = delete;
  DemoMachine& operator=(const DemoMachine&) = delete;

  // Shows the command at the prompt and runs the demo to its exit; returns
  // the exit code. A run that the host stops throws machine::RunStopped.
  int run();

  // What went wrong with the data file, in the user's words, after a run that
  // ended with `exit_code`; nothing when it was read as it should be.
  [[nodiscard]] std::optional<std::string> data_file_report(int exit_code) const;

  [[nodiscard]] machine::Pc& pc() { return pc_; }

 private:
  machine::Pc pc_;
  machine::Platform platform_;
};

}  // namespace hosts

#pragma once

#include <filesystem>

namespace hosts {

// kypsnow-record beside the running program, as it is built and installed;
// or the bare name, for whichever the PATH finds.
[[nodiscard]] std::filesystem::path record_program();

}  // namespace hosts

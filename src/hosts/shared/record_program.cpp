#include "shared/record_program.h"

#include <unistd.h>

#include <system_error>

namespace hosts {

std::filesystem::path record_program() {
  std::error_code failure;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (!failure) {
    const auto beside = self.parent_path() / "kypsnow-record";
    if (access(beside.c_str(), X_OK) == 0) return beside;
  }
  return "kypsnow-record";
}

}  // namespace hosts

#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shared/key_script.h"

namespace programs::record {

// The largest key file read: some hundred thousand keys, far more than any
// run types, and little enough that a wrong file (a video, a device) named
// by mistake fails at once instead of filling the memory.
inline constexpr std::size_t kLargestKeyFile = 16u << 20;

// Reads a key script from `path`, or from standard input when it is "-".
// On failure returns nothing with a one-line reason that names the file
// and, for a malformed script, the line.
[[nodiscard]] std::optional<hosts::KeyScript> read_key_file(const std::filesystem::path& path,
                                                            std::string& error);

}  // namespace programs::record

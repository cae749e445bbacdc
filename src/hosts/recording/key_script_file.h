#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/key_script.h"

namespace hosts {

// Writes `script` as a key script file, `comment` at its top; the file
// appears only once it is whole. Returns false with `error` saying why.
[[nodiscard]] bool write_key_script(const std::filesystem::path& path, const KeyScript& script,
                                    std::string_view comment, std::string& error);

}  // namespace hosts

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tune/mod_layout.h"

namespace content::tune {

// What the demo plays otherwise than a tracker does, in a module that the
// checks have taken as whole, with `patterns` patterns: the effects it does
// not play or plays otherwise (with order, pattern, rows and channel), row
// lengths that differ from a tracker's, samples whose loop or volume it
// takes otherwise, and bytes after the module. The last line counts them;
// none for a module that the demo plays as a tracker does.
std::vector<std::string> tune_warnings(std::span<const std::uint8_t> mod, const ModLayout& layout,
                                       std::size_t patterns, std::string_view file_name);

}  // namespace content::tune

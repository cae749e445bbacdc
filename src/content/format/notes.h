#pragma once

#include <string>
#include <vector>

namespace content {

// What a build has to tell its user without stopping: warnings and notes,
// each one line that names the file, the line and the column it is about.
using Notes = std::vector<std::string>;

}  // namespace content

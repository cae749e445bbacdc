#pragma once

#include <string>

#include "capture/video_writer.h"

namespace hosts {

// The entry point of the video module, kypsnow-video.so, loaded on the first
// call (and kept to the process's end); none, with `error` saying why, when
// the build has no video or the module is nowhere to be found or loaded.
// It is looked for where it is installed, seen from the program's own
// folder, then, in a build that is not a package's, where the build made it.
[[nodiscard]] OpenVideoWriter video_writer_entry(std::string& error);

}  // namespace hosts

#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/display_frame.h"

namespace hosts {

// The folder for screenshots: the user's pictures folder as the XDG user
// directories name it (XDG_PICTURES_DIR in the environment, else in
// user-dirs.dirs), when it exists; otherwise the current folder. `home` is
// $HOME, `user_dirs` the text of $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), empty when there is none.
[[nodiscard]] std::filesystem::path pictures_folder(std::optional<std::string> pictures_variable,
                                                    std::optional<std::string> home,
                                                    std::string_view user_dirs);

// The same, from this process's environment and files.
[[nodiscard]] std::filesystem::path pictures_folder();

// Saves the display as two PNG files in `folder`: as the window shows it,
// 4:3 at 1280x960, and in the display's own pixels (320x200 or 720x400), named
// after the time `when`, for example kypsnow-20261224-183000.png and
// kypsnow-20261224-183000-320x200.png; a number is added to the names rather
// than overwrite a file. Both carry the frame's retrace as the PNG text
// "Retrace". The two are named together (files::CommitBatch): a failure or
// a stop signal leaves neither. Returns the one-line note for the user, or
// an error.
[[nodiscard]] bool save_screenshot(const DisplayFrame& frame, const std::filesystem::path& folder,
                                   std::time_t when, std::string& note);

}  // namespace hosts

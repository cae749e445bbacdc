#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "output/output_target.h"
#include "png/rgb_image.h"

namespace icons {

// One icon to be written: its size and where it goes in the theme's folder,
// DIR/SIZExSIZE/apps/NAME.png.
struct IconFile {
  int size = 0;
  std::filesystem::path path;
};

[[nodiscard]] std::vector<IconFile> icon_files(const std::filesystem::path& out, const std::string& name,
                                               const std::vector<int>& sizes);

// Checks the icons against each other and against the pictures read, before
// anything is made: an icon that is one of the pictures (by any path or
// link) gives exit code 2, one that cannot be written exit code 1. An icon
// whose folder is not there yet is new, so it is none of the pictures; its
// folder is made at the writing.
[[nodiscard]] files::OutputCheck check_icon_files(const std::vector<IconFile>& icons,
                                                  const std::vector<std::filesystem::path>& pictures);

// Writes every icon, `images[i]` as `icons[i]`, and gives them their names
// together: on a failure or a stop signal no icon is named, every old one is
// as it was, and the folders made for them are removed again. False with
// `error` saying why.
[[nodiscard]] bool write_icons(const std::vector<IconFile>& icons, const std::vector<files::RgbImage>& images,
                               std::string& error);

}  // namespace icons

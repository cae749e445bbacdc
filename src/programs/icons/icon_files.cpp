/*
 * Turns a list of sizes into icon paths, checks those paths against the pictures read, and writes
 * the images as one batch. The paths are built first and the same list then goes to the check and
 * to the writing. While writing, new folders are noted and files stay pending until a single
 * commit. Leaving before that commit succeeds makes the folder guard's destructor undo the
 * folders.
 */
#include "icons/icon_files.h"

#include <system_error>

#include "output/pending_file.h"
#include "output/stop_signal.h"
#include "png/png_writer.h"

namespace icons {

namespace {

bool folder_exists(const std::filesystem::path& path) {
  std::error_code failure;
  return std::filesystem::is_directory(path.parent_path(), failure);
}

// The folders a run made, removed again (when still empty) unless kept.
class MadeFolders {
 public:
  MadeFolders() = default;
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;
  ~MadeFolders() {
    if (kept_) return;
    for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
      std::error_code ignored;
      std::filesystem::remove(*folder, ignored);  // removes only an empty folder
    }
  }

  // Makes `folder` and those above it that are missing, noting each.
  bool make(const std::filesystem::path& folder, std::string& error) {
    std::vector<std::filesystem::path> missing;
    std::error_code failure;
    // Walks upwards, so the deepest folder comes first: for out/16x16/apps with only out present,
    // it collects apps, then 16x16. A relative path ends as an empty one; a root is its own parent
    // and needs the break.
    for (auto at = folder; !at.empty() && !std::filesystem::exists(at, failure); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    const bool made = files::prepare_output_folder(folder, error);
    // Runs even when the making failed, so folders made before the failure are noted too. Outer
    // folders go in first, which lets the destructor's backward walk empty the inner ones before
    // their parents.
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
      if (std::filesystem::is_directory(*at, failure)) made_.push_back(*at);
    }
    return made;
  }

  void keep() { kept_ = true; }

 private:
  std::vector<std::filesystem::path> made_;
  bool kept_ = false;
};

}  // namespace

// Keeps the order of `sizes`, which the pairing with `images[i]` in write_icons relies on.
std::vector<IconFile> icon_files(const std::filesystem::path& out, const std::string& name,
                                 const std::vector<int>& sizes) {
  std::vector<IconFile> icons;
  for (const int size : sizes) {
    const std::string side = std::to_string(size);
    icons.push_back({size, out / (side + "x" + side) / "apps" / (name + ".png")});
  }
  return icons;
}

files::OutputCheck check_icon_files(const std::vector<IconFile>& icons,
                                    const std::vector<std::filesystem::path>& pictures) {
  std::vector<files::NamedFile> outputs;
  for (const IconFile& icon : icons) {
    if (folder_exists(icon.path)) outputs.push_back({"--out", icon.path});
  }
  std::vector<files::GuardedInput> inputs;
  for (const auto& picture : pictures)
    inputs.push_back({"the picture " + picture.string() + " it reads", picture});
  return files::check_outputs(outputs, inputs);
}

// `images` must hold at least as many entries as `icons`; the index is not checked.
bool write_icons(const std::vector<IconFile>& icons, const std::vector<files::RgbImage>& images,
                 std::string& error) {
  // Declared before `batch` so that it is destroyed after it: a folder can be removed only once no
  // file is left in it.
  MadeFolders folders;
  files::CommitBatch batch;
  for (std::size_t i = 0; i < icons.size(); ++i) {
    // Leaves `error` untouched, so the caller has to look at the stop signal before reporting a
    // failure.
    if (files::stop_signal().load() != 0) return false;
    files::PendingFile file;
    if (!folders.make(icons[i].path.parent_path(), error) ||
        !files::write_png_pending(icons[i].path, images[i], file, error)) {
      return false;
    }
    batch.add(std::move(file));
  }
  if (!batch.commit(error)) return false;
  folders.keep();
  return true;
}

}  // namespace icons

#include "card_tool/card_outputs.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "card/card_page.h"
#include "card_tool/card_video.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "letters/obj_writer.h"
#include "services/dos_files.h"

// The build tree's page, for a program that is not installed.
#ifndef KYPSNOW_BUILT_PAGE
#define KYPSNOW_BUILT_PAGE ""
#endif

namespace programs::card {

namespace {

// The most bytes a page template may have: the built page is about 500 KB.
constexpr std::size_t kMostPageBytes = 16 * 1024 * 1024;

bool write_pending(files::PendingFile& pending, const std::vector<std::uint8_t>& bytes, std::string& error) {
  try {
    content::write_file(pending.temporary(), bytes);
  } catch (const content::BuildError& failure) {
    error = failure.what();
    return false;
  }
  return true;
}

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

std::string logo_obj(const content::LogoSolid& logo) {
  std::ostringstream text;
  content::write_obj(logo, text);
  return text.str();
}

// A folder of the temporary folder's, gone with the object.
struct WorkFolder {
  std::filesystem::path path;
  WorkFolder() {
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "kypsnow-card-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path = pattern;
  }
  ~WorkFolder() {
    std::error_code error;
    if (!path.empty()) std::filesystem::remove_all(path, error);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
};

bool make_video(const std::vector<std::uint8_t>& data_file, const std::filesystem::path& output,
                files::PendingFile& pending, std::string& error) {
  WorkFolder work;
  if (work.path.empty()) {
    error = "cannot make a temporary folder for the video";
    return false;
  }
  const std::filesystem::path data = work.path / "card.dat";
  const std::filesystem::path video = work.path / ("card" + output.extension().string());
  if (!write_pending(pending, {}, error)) return false;
  try {
    content::write_file(data, data_file);
  } catch (const content::BuildError& failure) {
    error = failure.what();
    return false;
  }
  if (!record_card_video(data, video, error)) return false;
  std::error_code failure;
  std::filesystem::copy_file(video, pending.temporary(), std::filesystem::copy_options::overwrite_existing,
                             failure);
  if (failure) error = "cannot write " + output.string() + ": " + failure.message();
  return !failure;
}

bool make_page(const content::BuiltCard& card, const std::filesystem::path& page, files::PendingFile& pending,
               std::string& error) {
  try {
    const std::vector<std::uint8_t> bytes = content::read_file(page, kMostPageBytes);
    const std::string html =
        content::card_page(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                           content::assemble_data_file(card.blocks), card.title, card.poster);
    return write_pending(pending, bytes_of(html), error);
  } catch (const content::BuildError& failure) {
    error = page.string() + ": " + failure.what();
    return false;
  }
}

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<OutputKind> kind_of(const std::filesystem::path& output) {
  const std::string ending = output.extension().string();
  if (ending == ".kypsnow" || ending == ".dat") return OutputKind::data_file;
  if (ending == ".html" || ending == ".htm") return OutputKind::page;
  if (ending == ".mp4" || ending == ".mkv" || ending == ".mov") return OutputKind::video;
  if (ending == ".obj") return OutputKind::logo;
  return std::nullopt;
}

std::string_view known_endings() {
  return ".kypsnow or .dat (the data file, which kypsnow plays), .html (the one-file page), .mp4 (a video; "
         "also "
         ".mkv, .mov) or .obj (the logo's model)";
}

std::optional<std::filesystem::path> find_page_template(const std::filesystem::path& given) {
  if (!given.empty()) return given;
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const auto installed =
        (self.parent_path() / machine::data_folder_from_programs() / "kypsnow.html").lexically_normal();
    if (is_file(installed)) return installed;
  }
  if (is_file(KYPSNOW_BUILT_PAGE)) return std::filesystem::path(KYPSNOW_BUILT_PAGE);
  return std::nullopt;
}

bool make_output(const content::BuiltCard& card, const std::filesystem::path& output,
                 const std::filesystem::path& page, files::PendingFile& pending, std::string& error) {
  if (!pending.create(output, error)) return false;
  try {
    switch (*kind_of(output)) {
      case OutputKind::data_file:
        return write_pending(pending, content::assemble_data_file(card.blocks), error);
      case OutputKind::logo:
        return write_pending(pending, bytes_of(logo_obj(card.logo)), error);
      case OutputKind::page:
        return make_page(card, page, pending, error);
      case OutputKind::video:
        return make_video(content::assemble_data_file(card.blocks), output, pending, error);
    }
  } catch (const content::BuildError& failure) {
    error = failure.what();
  }
  return false;
}

}  // namespace programs::card

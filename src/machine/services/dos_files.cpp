#include "services/dos_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace machine {

namespace {

bool is_plain_name(std::string_view name) {
  return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos && name != "." && name != "..";
}

std::string with_case(std::string_view name, int (*convert)(int)) {
  std::string result(name);
  std::transform(result.begin(), result.end(), result.begin(),
                 [convert](unsigned char c) { return static_cast<char>(convert(c)); });
  return result;
}

// Why the named file cannot serve as the data file, for the user.
std::string why_not_readable(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return "it cannot be read";
}

bool is_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::optional<std::filesystem::path> locate(const FileLookup& lookup, std::string_view name) {
  if (!is_plain_name(name)) return std::nullopt;
  const std::string lower = with_case(name, ::tolower);
  if (lower == DosFiles::kDataFileName && !lookup.data_file_override.empty()) {
    if (is_file(lookup.data_file_override)) return lookup.data_file_override;
    return std::nullopt;
  }
  const std::string spellings[] = {std::string(name), lower, with_case(name, ::toupper)};
  for (const auto& folder : lookup.folders) {
    for (const auto& spelling : spellings) {
      const auto candidate = folder / spelling;
      if (is_file(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string_view data_folder_from_programs() {
#ifdef KYPSNOW_DATA_DIR_FROM_PROGRAMS
  return KYPSNOW_DATA_DIR_FROM_PROGRAMS;
#else
  return "../share/kypsnow";
#endif
}

FileLookup default_file_lookup() {
  FileLookup lookup;
  std::error_code error;
  lookup.folders.push_back(std::filesystem::current_path(error));
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    lookup.folders.push_back(executable.parent_path());
    lookup.folders.push_back((executable.parent_path() / data_folder_from_programs()).lexically_normal());
  }
  return lookup;
}

std::string data_file_search_text() {
  return std::string(DosFiles::kDataFileName) +
         " is looked for in the current folder, then in the program's\nfolder, then in " +
         std::string(data_folder_from_programs()) + " from there";
}

std::optional<std::filesystem::path> find_data_file(const FileLookup& lookup) {
  return locate(lookup, DosFiles::kDataFileName);
}

std::string data_file_not_found(const FileLookup& lookup) {
  if (!lookup.data_file_override.empty()) {
    return "cannot open the data file " + lookup.data_file_override.string() + ": " +
           why_not_readable(lookup.data_file_override);
  }
  std::string where;
  std::string unusable;
  for (const auto& folder : lookup.folders) {
    where += (where.empty() ? "" : ", ") + folder.string();
    // A name that is there but cannot be read is told, not taken for missing.
    const auto candidate = folder / DosFiles::kDataFileName;
    struct stat info {};
    if (!unusable.empty() || lstat(candidate.c_str(), &info) != 0) continue;
    const bool readable =
        stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), R_OK) == 0;
    if (!readable) unusable = "; " + candidate.string() + " is there: " + why_not_readable(candidate);
  }
  return std::string(DosFiles::kDataFileName) + " not found in " + (where.empty() ? "any folder" : where) +
         unusable;
}

DosFiles::DosFiles(FileLookup lookup) : lookup_(std::move(lookup)) {}

DosFiles::~DosFiles() {
  for (std::FILE* f : files_) {
    if (f != nullptr) std::fclose(f);
  }
}

std::optional<std::filesystem::path> DosFiles::find(std::string_view name) const {
  return locate(lookup_, name);
}

std::optional<std::uint16_t> DosFiles::open(std::string_view name) {
  const auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) return std::nullopt;  // DOS: too many open files
  const auto path = find(name);
  std::FILE* f = path ? std::fopen(path->c_str(), "rb") : nullptr;
  const bool data_file = is_plain_name(name) && with_case(name, ::tolower) == kDataFileName;
  if (f == nullptr) {
    if (data_file) data_file_missing_ = true;
    return std::nullopt;
  }
  if (data_file) data_file_opened_ = *path;
  *slot = f;
  return static_cast<std::uint16_t>(kFirstHandle + (slot - files_.begin()));
}

std::FILE* DosFiles::file(std::uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kFirstHandle + files_.size()) return nullptr;
  return files_[handle - kFirstHandle];
}

void DosFiles::seek(std::uint16_t handle, std::uint32_t position) {
  if (std::FILE* f = file(handle)) std::fseek(f, static_cast<long>(position), SEEK_SET);
}

std::uint16_t DosFiles::read(std::uint16_t handle, std::span<std::uint8_t> destination) {
  std::FILE* f = file(handle);
  if (f == nullptr) return 0;
  const std::size_t count = std::min<std::size_t>(destination.size(), 0xFFFF);
  return static_cast<std::uint16_t>(std::fread(destination.data(), 1, count, f));
}

void DosFiles::close(std::uint16_t handle) {
  if (std::FILE* f = file(handle)) {
    std::fclose(f);
    files_[handle - kFirstHandle] = nullptr;
  }
}

std::optional<std::string> DosFiles::missing_data_file() const {
  if (!data_file_missing_) return std::nullopt;
  return data_file_not_found(lookup_);
}

std::optional<std::string> DosFiles::data_file_report(bool program_reported_file_error) const {
  if (auto missing = missing_data_file()) return missing;
  if (!program_reported_file_error || data_file_opened_.empty()) return std::nullopt;
  const std::string path = data_file_opened_.string();
  return "the data file " + path +
         " is broken: it ends before one of its blocks, or its font does not fit; "
         "kypsnow-datafile --inspect " +
         path + " lists what is wrong";
}

int DosFiles::open_count() const {
  return static_cast<int>(std::count_if(files_.begin(), files_.end(), [](auto* f) { return f != nullptr; }));
}

}  // namespace machine

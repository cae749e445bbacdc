#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace machine {

// Where the emulated DOS finds the files that a program opens by name alone:
// a given file for the data file's name, if one was named; otherwise the
// first of the folders that holds the name (as written, in lower case, or in
// upper case, since DOS names know no case).
struct FileLookup {
  std::filesystem::path data_file_override;  // empty: search the folders
  std::vector<std::filesystem::path> folders;
};

// The folders searched by default: the current one, the one that holds the
// running executable, and the installed data folder seen from that one,
// where an installed data file lies.
[[nodiscard]] FileLookup default_file_lookup();

// Where an installed data file lies, relative to the installed programs'
// folder: ../share/kypsnow, or ../share/games/kypsnow in Debian's layout.
[[nodiscard]] std::string_view data_folder_from_programs();

// The default search in words, in two lines, for the programs' --help.
[[nodiscard]] std::string data_file_search_text();

// The file that the lookup gives for the data file's name; none when it is
// not there.
[[nodiscard]] std::optional<std::filesystem::path> find_data_file(const FileLookup& lookup);
// In one line: the data file that the lookup did not find, and where it looked.
[[nodiscard]] std::string data_file_not_found(const FileLookup& lookup);

// DOS file handles (INT 21h AH=3Dh, 42h, 3Fh, 3Eh) for reading, on the host's
// files. Handles 0-4 are DOS's own; up to fifteen files can be open at once.
class DosFiles {
 public:
  static constexpr std::string_view kDataFileName = "kypsnow.dat";

  explicit DosFiles(FileLookup lookup);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // Opens a plain file name (no drive or folder) read only.
  std::optional<std::uint16_t> open(std::string_view name);
  void seek(std::uint16_t handle, std::uint32_t position);
  // Reads at most 65,535 bytes; returns how many were read.
  std::uint16_t read(std::uint16_t handle, std::span<std::uint8_t> destination);
  void close(std::uint16_t handle);

  [[nodiscard]] int open_count() const;

  // The host file that an open of this name would read, if any: the host
  // uses it to keep its outputs off the data file.
  [[nodiscard]] std::optional<std::filesystem::path> find(std::string_view name) const;

  // Once an open of the data file has failed: which file was looked for
  // where, in one line, for the host to tell the user.
  [[nodiscard]] std::optional<std::string> missing_data_file() const;
  // For the host, in one line: the missing data file as above; or, when the
  // program has ended with its file error though the file was there, which
  // file it found broken and how to look into it.
  [[nodiscard]] std::optional<std::string> data_file_report(bool program_reported_file_error) const;

 private:
  static constexpr std::uint16_t kFirstHandle = 5;

  [[nodiscard]] std::FILE* file(std::uint16_t handle) const;

  FileLookup lookup_;
  bool data_file_missing_ = false;
  std::filesystem::path data_file_opened_;
  std::array<std::FILE*, 15> files_{};
};

}  // namespace machine

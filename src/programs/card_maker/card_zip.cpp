/*
 * Packs a card's folder into a zip and unpacks a zip into a folder, both with minizip, which works
 * on paths, so the zip is a file on the way in as well as out. Packing sorts the names and fixes
 * the date, so neither the listing order nor the clock shows in the bytes. Unpacking keeps just
 * the last part of each entry's name, limits the number and size of entries and stops at the first
 * problem. Success is an empty text; a BuildError becomes its message.
 */
#include "card_maker/card_zip.h"

#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>
#include <vector>

#include "format/build_error.h"
#include "format/file_bytes.h"

namespace programs::maker {

namespace {

// More than a card's files need (a tune is at most 54,834 bytes, a picture
// 320 x 200); a larger file in a zip is not a card's.
constexpr uLong kMostFileBytes = 16u << 20;
// Folder entries in the zip's list count too: 32 entries pass, 33 are refused.
constexpr std::size_t kMostFiles = 32;

// The time fields stay zero, which is midnight, and a zero dosDate makes minizip use tmz_date.
zip_fileinfo christmas_eve() {
  zip_fileinfo info{};
  info.tmz_date.tm_year = 2026;
  info.tmz_date.tm_mon = 11;  // counted from 0
  info.tmz_date.tm_mday = 24;
  return info;
}

// A directory is listed in no set order, so the sort decides the order of the entries. Subfolders
// are not entered.
std::vector<std::filesystem::path> files_of(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool add_file(zipFile zip, const std::filesystem::path& file) {
  // Read before the entry is opened, so that a BuildError from here leaves no entry half written.
  const std::vector<std::uint8_t> bytes = content::read_file(file);
  const zip_fileinfo info = christmas_eve();
  const std::string name = "card/" + file.filename().string();
  if (zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_BEST_COMPRESSION) != ZIP_OK)
    return false;
  const bool written = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
  // The close stands first so that it runs even after a failed write.
  return zipCloseFileInZip(zip) == ZIP_OK && written;
}

// The builder's file system in the page is the module's own memory: a
// file there is written whole or the page has stopped.
bool write_plain_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Here too the close comes first: it releases the file after a short write, and buffered bytes
  // may fail only when it flushes them.
  return std::fclose(file) == 0 && written;
}

std::string unzip_current(unzFile zip, const std::filesystem::path& folder) {
  std::array<char, 512> name{};
  unz_file_info info{};
  // One byte less than the array is offered, so a name cut at 511 characters still ends in a zero.
  if (unzGetCurrentFileInfo(zip, &info, name.data(), name.size() - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
    return "cannot read the zip's list of files";
  const std::string path(name.data());
  if (path.empty() || path.back() == '/') return {};  // a folder
  // Both card/card.txt and old/card.txt become card.txt directly in the folder, the later
  // replacing the earlier. Names that start with a dot are skipped below, ".." among them.
  const std::string file = std::filesystem::path(path).filename().string();
  if (file.empty() || file.front() == '.') return {};
  // Tested before the buffer is allocated, because the size is what the zip states; the limit also
  // keeps it within the casts below.
  if (info.uncompressed_size > kMostFileBytes) return path + " is larger than a card's file can be";
  std::vector<std::uint8_t> bytes(info.uncompressed_size);
  if (unzOpenCurrentFile(zip) != UNZ_OK) return "cannot open " + path + " in the zip";
  const int got = unzReadCurrentFile(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
  // minizip reports a wrong checksum at the close, so this result matters as much as the byte
  // count.
  const bool whole = unzCloseCurrentFile(zip) == UNZ_OK;
  if (got != static_cast<int>(bytes.size()) || !whole) return "cannot read " + path + " in the zip";
  if (!write_plain_file(folder / file, bytes)) return "cannot unpack " + path;
  return {};
}

}  // namespace

std::string zip_card_folder(const std::filesystem::path& folder, const std::filesystem::path& zip_path) {
  zipFile zip = zipOpen(zip_path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return "cannot make the zip";
  bool written = true;
  try {
    // After the first failure no further file is read, but the zip is still closed below.
    for (const std::filesystem::path& file : files_of(folder)) written = written && add_file(zip, file);
  } catch (const content::BuildError& failure) {
    zipClose(zip, nullptr);
    return failure.what();
  }
  if (zipClose(zip, nullptr) != ZIP_OK || !written) return "cannot write the zip";
  return {};
}

std::string unzip_card_folder(std::span<const std::uint8_t> zip_bytes, const std::filesystem::path& zip_path,
                              const std::filesystem::path& folder) {
  if (!write_plain_file(zip_path, {zip_bytes.begin(), zip_bytes.end()})) return "cannot take the zip";
  // Opened before the folder is emptied: bytes that are no zip leave the old card in place, while
  // a later problem leaves the folder empty or partly filled. The zip's path must lie outside the
  // folder.
  unzFile zip = unzOpen(zip_path.c_str());
  if (zip == nullptr) return "this file is not a zip";
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  std::string problem;
  unz_global_info global{};
  if (unzGetGlobalInfo(zip, &global) != UNZ_OK || global.number_entry > kMostFiles)
    problem = "this zip is not a card's folder (a card has a few files)";
  int step = problem.empty() ? unzGoToFirstFile(zip) : UNZ_END_OF_LIST_OF_FILE;
  try {
    while (problem.empty() && step == UNZ_OK) {
      problem = unzip_current(zip, folder);
      step = unzGoToNextFile(zip);
    }
  } catch (const content::BuildError& failure) {
    problem = failure.what();
  }
  unzClose(zip);
  return problem;
}

}  // namespace programs::maker

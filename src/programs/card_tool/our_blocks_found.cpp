#include "card_tool/our_blocks_found.h"

#include <optional>
#include <string>
#include <system_error>

#include "card/our_blocks.h"
#include "format/build_error.h"
#include "services/dos_files.h"

// The data/ folder of the source tree the program was built from; none for
// a program built for the package, whose build folder is gone.
#ifndef KYPSNOW_DEFAULT_SOURCES
#define KYPSNOW_DEFAULT_SOURCES ""
#endif

namespace programs::card {

namespace {

bool is_folder(const std::filesystem::path& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

// kypsnow.dat where the installed programs keep it; none when the program's
// own path is unknown.
std::optional<std::filesystem::path> installed_data_file() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return (self.parent_path() / machine::data_folder_from_programs() / machine::DosFiles::kDataFileName)
      .lexically_normal();
}

content::Blocks blocks_of_sources(const std::filesystem::path& sources) {
  if (!is_folder(sources))
    throw content::BuildError("--sources " + sources.string() +
                              ": no such folder; the sources are the data/ folder of kypsnow's source tree");
  return content::build_blocks(sources);
}

}  // namespace

content::Blocks find_our_blocks(const std::filesystem::path& sources,
                                const std::filesystem::path& data_file) {
  if (!sources.empty()) return blocks_of_sources(sources);
  if (!data_file.empty()) return content::read_our_blocks(data_file);
  const auto installed = installed_data_file();
  std::error_code error;
  if (installed && std::filesystem::is_regular_file(*installed, error))
    return content::read_our_blocks(*installed);
  if (is_folder(KYPSNOW_DEFAULT_SOURCES)) return content::build_blocks(KYPSNOW_DEFAULT_SOURCES);
  throw content::BuildError("cannot find the demo's own data file" +
                            (installed ? " " + installed->string() : std::string()) +
                            ", which a card is built on: name it with --data FILE");
}

}  // namespace programs::card

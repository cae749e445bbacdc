#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace programs::maker {

// The card folder `folder` as the zip `zip`: its files, in name order,
// under "card/" (so that unzip gives a folder kypsnow-card builds), each
// compressed with zlib's best and dated 24 December 2026, so that the same
// folder gives the same bytes. Gives an error message, or an empty text.
[[nodiscard]] std::string zip_card_folder(const std::filesystem::path& folder,
                                          const std::filesystem::path& zip);

// The files of the zip `zip_bytes`, kept as `zip_path`, into `folder`,
// emptied first: every file of
// it by its own name, whatever folder it stands in within the zip (a
// card folder zipped by hand has one). Gives an error message, or an empty
// text.
[[nodiscard]] std::string unzip_card_folder(std::span<const std::uint8_t> zip_bytes,
                                            const std::filesystem::path& zip_path,
                                            const std::filesystem::path& folder);

}  // namespace programs::maker

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "card/card_build.h"
#include "output/pending_file.h"

namespace programs::card {

// What an output file is made into, by the ending of its name.
enum class OutputKind { data_file, page, video, logo };

// The kind an output's name asks for; none for an ending the tool does not
// make.
[[nodiscard]] std::optional<OutputKind> kind_of(const std::filesystem::path& output);

// The endings, for messages: ".kypsnow or .dat (the data file), .html ...".
[[nodiscard]] std::string_view known_endings();

// Where the page's template comes from: `given` (--page) if any, else a
// kypsnow.html beside the installed data file, else the build tree's
// build-web/kypsnow.html; none when there is none.
[[nodiscard]] std::optional<std::filesystem::path> find_page_template(const std::filesystem::path& given);

// Makes one output of the card into a pending file; false with `error`
// saying why. `page` is the page's template, for a page.
[[nodiscard]] bool make_output(const content::BuiltCard& card, const std::filesystem::path& output,
                               const std::filesystem::path& page, files::PendingFile& pending,
                               std::string& error);

}  // namespace programs::card

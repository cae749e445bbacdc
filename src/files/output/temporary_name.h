#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace files {

// The hidden names under which an output is staged beside its file:
// ".NAME.kypsnow-PID.XXXXXX", with this process's PID and six characters
// that tell one temporary from another. NAME is the output's name, cut short
// (at a whole UTF-8 character) where the whole would be longer than the
// folder allows, so that every name that fits has a temporary that fits.

// The mkstemp pattern, in `folder`, for an output named `name`.
[[nodiscard]] std::string temporary_pattern(const std::filesystem::path& folder, std::string_view name);

// Removes the temporaries for `name` in `folder` whose process is gone:
// what a run killed by SIGKILL left. Those of running processes stay.
void remove_dead_temporaries(const std::filesystem::path& folder, std::string_view name);
// The same for each of `names`, in one look through the folder.
void remove_dead_temporaries(const std::filesystem::path& folder, std::span<const std::string> names);

// A second hidden name for the file `existing` in `folder` (a hard link,
// named as a temporary of `name`); none when the system makes no link.
[[nodiscard]] std::optional<std::filesystem::path> hidden_link(const std::filesystem::path& existing,
                                                               const std::filesystem::path& folder,
                                                               std::string_view name);

}  // namespace files

#include "shared/data_file_guards.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace hosts {

namespace {

std::string upper_case(std::string_view name) {
  std::string upper(name);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

}  // namespace

std::vector<files::GuardedInput> data_file_guards(const machine::FileLookup& lookup) {
  std::vector<files::GuardedInput> guards;
  if (const auto found = machine::find_data_file(lookup)) guards.push_back({"the data file in use", *found});
  if (!lookup.data_file_override.empty()) return guards;
  const std::string spellings[] = {std::string(machine::DosFiles::kDataFileName),
                                   upper_case(machine::DosFiles::kDataFileName)};
  for (const auto& folder : lookup.folders) {
    for (const auto& spelling : spellings)
      guards.push_back({"a name the data file is looked for by", folder / spelling, true});
  }
  return guards;
}

}  // namespace hosts

#pragma once

#include <vector>

#include "output/output_target.h"
#include "services/dos_files.h"

namespace hosts {

// What no output of a run of the demo may name: the data file that the
// lookup gives, by its identity; and, where the lookup searches folders,
// every name in them that it would take for the data file (the name in
// lower and in upper case), so that no output can become the data file of
// a later run either.
[[nodiscard]] std::vector<files::GuardedInput> data_file_guards(const machine::FileLookup& lookup);

}  // namespace hosts

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace content {

// What a data file holds, block by block, and what is wrong with it.
struct Inspection {
  std::string report;                 // one block after another, for people
  std::vector<std::string> problems;  // each a sentence; empty for a good file
};

// Reads any bytes as kypsnow.dat: never beyond them, whatever they hold.
Inspection inspect_data_file(std::span<const std::uint8_t> file);

}  // namespace content

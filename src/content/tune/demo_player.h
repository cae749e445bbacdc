#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace content::tune {

// The tune as the demo plays it: the demo's own loader, sequencer and mixer
// on an emulated PC at the card's 10,000 samples a second, each buffer
// mixed as soon as the card would report it free. The bytes are the card's
// (unsigned 8-bit, 80h silence), from the first row of music on; the demo
// plays two buffers of silence before it.
struct DemoPlayback {
  struct Row {
    std::size_t first_sample = 0;
    std::uint16_t order_position = 0;
  };
  std::vector<std::uint8_t> samples;
  std::vector<Row> rows;  // where each mixed row begins, and its song position
};

// At least `count` samples of the module (whole rows).
DemoPlayback play_as_the_demo(const std::vector<std::uint8_t>& module, std::size_t count);

}  // namespace content::tune

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "capture/ffmpeg_handles.h"

namespace hosts {

// The card's 8-bit samples at `rate` as a video's sound track: resampled to
// `codec`'s rate and encoded by it (mono, planar floats) a block at a time,
// so that a long run needs no copy of its whole track, and exactly `count`
// samples long: the filter's last samples, or silence, fill it to the end.
// The packets are added to `packets`; on failure says why in `error`.
// Gives up, failing, as soon as `given_up` says so between two blocks.
[[nodiscard]] bool encode_sound_track(const std::vector<std::uint8_t>& card, std::uint32_t rate,
                                      std::size_t count, AVCodecContext& codec,
                                      const std::function<bool()>& given_up,
                                      std::vector<ffmpeg::Packet>& packets, std::string& error);

}  // namespace hosts

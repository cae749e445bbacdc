#pragma once

#include <cstdint>
#include <span>
#include <string>

// What the fuzz targets run on one input, shared with the regression test
// that replays every input they ever found. Each returns what went wrong, or
// an empty string when every check held; sanitizers report the rest.
namespace fuzz {

// The input as kypsnow.dat: start-up, 200 passes of the frame loop, the
// closing picture, the credits and the exit, once with sound and shading on
// and once without. The demo must end, with exit code 0 or with its file
// error on the console and exit code 1.
[[nodiscard]] std::string run_data_file(std::span<const std::uint8_t> bytes);

// The input as a picture block, decoded into a PictureBuffer: nothing may be
// written beyond the picture's columns, its rows or the first 200 rows of 320.
[[nodiscard]] std::string run_picture(std::span<const std::uint8_t> bytes);

// The input as the data file's tune: loaded, then 64 rows sequenced and
// mixed. Only the pattern and sample stores and the mix buffers may change.
[[nodiscard]] std::string run_mod(std::span<const std::uint8_t> bytes);

// The input as kypsnow-record's arguments, separated by NUL bytes, and as a
// key script: a refusal must say why.
[[nodiscard]] std::string run_record_options(std::span<const std::uint8_t> bytes);

}  // namespace fuzz

#pragma once

#include "picture/indexed_image.h"

namespace content {

// The closing picture: a snowy village under a full moon on Christmas night,
// a decorated tree in front with a star on top, a snowman, falling snow and
// "MERRY CHRISTMAS" in the sky, 320 x 200 pixels with its own palette. The
// lights on the tree and along the eaves are colours 240 to 254, five hues
// each bright, half lit and dim, so that the closing's rotation of those
// colours makes them chase along their strings and change colour; colour 255,
// which is not rotated, is the star.
[[nodiscard]] IndexedImage draw_closing_scene();

inline constexpr int kSceneWidth = 320;
inline constexpr int kSceneHeight = 200;

}  // namespace content

#pragma once

#include <SDL_rect.h>

namespace hosts {

// Where a window of `width` x `height` pixels shows the picture: the largest
// 4:3 area, centred between black bars, as a CRT showed both the 320x200 and
// the 720x400 screens.
[[nodiscard]] inline SDL_Rect picture_area(int width, int height) {
  SDL_Rect area{0, 0, width, height};
  if (width * 3 > height * 4) {
    area.w = height * 4 / 3;
  } else {
    area.h = width * 3 / 4;
  }
  area.x = (width - area.w) / 2;
  area.y = (height - area.h) / 2;
  return area;
}

}  // namespace hosts

#pragma once

namespace content {

// Where a picture of square pixels lies in the closing picture when it is
// shown on a 4:3 display: the 320 x 200 pixels fill the display, so each is
// 1.2 times as tall as wide. The picture is scaled as large as fits whole,
// and centred; what is left around it is the frame's.
struct DisplayFit {
  int x = 0;  // the left column and top row in the closing picture
  int y = 0;
  int width = 0;  // in the closing picture's pixels, at least 1
  int height = 0;
};

// For a picture of `width` x `height` square pixels, both at least 1.
[[nodiscard]] DisplayFit fit_for_display(int width, int height);

}  // namespace content

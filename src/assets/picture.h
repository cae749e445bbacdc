#pragma once

namespace kyp {

// Reads the closing picture from the data file and decodes it.
void load_picture();

}  // namespace kyp

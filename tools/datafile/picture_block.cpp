// The closing picture: the scene of tools/datafile/picture, drawn and coded.
#include "tools/datafile/picture_block.h"

#include "tools/datafile/picture/closing_picture.h"

namespace kypdat {

std::vector<std::uint8_t> build_picture_block() { return build_closing_picture_block(); }

}  // namespace kypdat

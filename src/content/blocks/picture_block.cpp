// The closing picture: the scene of src/programs/datafile/picture, drawn and coded.
#include "blocks/picture_block.h"

#include "picture/closing_picture.h"

namespace content {

std::vector<std::uint8_t> build_picture_block() { return build_closing_picture_block(); }

}  // namespace content

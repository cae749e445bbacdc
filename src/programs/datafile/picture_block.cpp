// The closing picture: the scene of src/programs/datafile/picture, drawn and coded.
#include "datafile/picture_block.h"

#include "datafile/picture/closing_picture.h"

namespace kypdat {

std::vector<std::uint8_t> build_picture_block() { return build_closing_picture_block(); }

}  // namespace kypdat

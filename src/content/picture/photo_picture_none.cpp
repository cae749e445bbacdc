// The card library in the page, where no GraphicsMagick is: the page's
// maker fits and reduces a photo in the browser before the builder sees it,
// so that the card folder keeps the indexed PNG that both builders take as
// it is.
#include "format/build_error.h"
#include "picture/photo_picture.h"

namespace content {

IndexedImage picture_from_photo(std::span<const std::uint8_t>, const std::string& name,
                                std::vector<std::string>&) {
  throw BuildError(name +
                   ": only an indexed PNG of at most 320 x 200 pixels can be taken as it is here; any other "
                   "picture is fitted and its colours reduced first");
}

}  // namespace content

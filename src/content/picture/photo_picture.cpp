#include "picture/photo_picture.h"

#include <Magick++.h>

#include <mutex>

#include "format/build_error.h"
#include "picture/closing_scene.h"
#include "picture/display_fit.h"

namespace content {

namespace {

// More than any camera's picture; a larger one, which a small file can
// claim, is refused before its pixels take memory.
constexpr MagickLib::magick_int64_t kMostPixels = 120'000'000;

void start_graphics_magick() {
  static std::once_flag started;
  std::call_once(started, [] {
    Magick::InitializeMagick(nullptr);
    MagickLib::SetMagickResourceLimit(MagickLib::PixelsResource, kMostPixels);
  });
}

[[noreturn]] void refuse_unreadable(const std::string& name, const Magick::Exception& failure) {
  throw BuildError(name + ": cannot read this picture (" + failure.what() +
                   "); the picture must be a whole PNG or JPEG file");
}

Magick::Image read_photo(std::span<const std::uint8_t> bytes, const std::string& name,
                         std::vector<std::string>& notes) {
  Magick::Image photo;
  try {
    photo.read(Magick::Blob(bytes.data(), bytes.size()));
  } catch (const Magick::Warning& warning) {
    // The picture is read; only something in it was out of the ordinary.
    notes.push_back(name + ": " + warning.what());
  } catch (const Magick::ErrorResourceLimit&) {
    throw BuildError(name + ": is larger than 120 million pixels, more than is read: make it smaller first");
  } catch (const Magick::Exception& failure) {
    refuse_unreadable(name, failure);
  }
  if (photo.columns() == 0 || photo.rows() == 0) {
    throw BuildError(name + ": holds an empty picture; the picture must have at least one pixel");
  }
  return photo;
}

// Transparent parts show the black behind the picture.
void lay_on_black(Magick::Image& photo) {
  if (!photo.matte()) return;
  Magick::Image black(Magick::Geometry(photo.columns(), photo.rows()), Magick::Color(0, 0, 0));
  black.composite(photo, 0, 0, Magick::OverCompositeOp);
  photo = black;
}

// Lanczos keeps a reduced photo sharp; Mitchell enlarges without rings.
void scale_to(Magick::Image& photo, const DisplayFit& fit) {
  const bool reducing = static_cast<int>(photo.columns()) > fit.width;
  Magick::Geometry size(static_cast<unsigned>(fit.width), static_cast<unsigned>(fit.height));
  size.aspect(true);  // exactly that size: the pixels' own aspect is the display's business
  photo.resize(size, reducing ? Magick::LanczosFilter : Magick::MitchellFilter);
}

// Returns whether the photo now is indexes into at most kPhotoColours.
bool reduce_colours(Magick::Image& photo) {
  photo.quantizeColorSpace(Magick::RGBColorspace);
  photo.quantizeColors(kPhotoColours);
  photo.quantizeDither(true);
  photo.quantize();
  return photo.classType() == Magick::PseudoClass && photo.colorMapSize() <= kPhotoColours;
}

std::uint8_t dac_level_of(Magick::Quantum level) {
  return static_cast<std::uint8_t>((static_cast<unsigned>(level) * 63u + MaxRGB / 2) / MaxRGB);
}

void take_palette(const Magick::Image& photo, IndexedImage& picture) {
  for (unsigned i = 0; i < photo.colorMapSize(); ++i) {
    const Magick::Color colour = photo.colorMap(i);
    picture.set_colour(static_cast<std::uint8_t>(i + 1), dac_level_of(colour.redQuantum()),
                       dac_level_of(colour.greenQuantum()), dac_level_of(colour.blueQuantum()));
  }
}

void take_pixels(const Magick::Image& photo, const DisplayFit& fit, IndexedImage& picture) {
  (void)photo.getConstPixels(0, 0, static_cast<unsigned>(fit.width), static_cast<unsigned>(fit.height));
  const Magick::IndexPacket* indexes = photo.getConstIndexes();
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      const auto index = indexes[static_cast<std::size_t>(y) * static_cast<std::size_t>(fit.width) +
                                 static_cast<std::size_t>(x)];
      picture.set(fit.x + x, fit.y + y, static_cast<std::uint8_t>(index + 1));
    }
  }
}

}  // namespace

IndexedImage picture_from_photo(std::span<const std::uint8_t> bytes, const std::string& name,
                                std::vector<std::string>& notes) {
  start_graphics_magick();
  IndexedImage picture(kSceneWidth, kSceneHeight);  // colour 0 black
  try {
    Magick::Image photo = read_photo(bytes, name, notes);
    photo.quiet(true);  // what GraphicsMagick only warns of from here on does not stop it
    photo.autoOrient();
    lay_on_black(photo);
    if (photo.colorSpace() != Magick::RGBColorspace) photo.colorSpace(Magick::RGBColorspace);
    const DisplayFit fit = fit_for_display(static_cast<int>(photo.columns()), static_cast<int>(photo.rows()));
    scale_to(photo, fit);
    if (!reduce_colours(photo)) {
      throw BuildError(name + ": GraphicsMagick did not reduce this picture to at most 239 colours");
    }
    take_palette(photo, picture);
    take_pixels(photo, fit, picture);
  } catch (const Magick::Exception& failure) {
    throw BuildError(name + ": GraphicsMagick cannot turn this picture into the closing picture (" +
                     failure.what() + ")");
  }
  return picture;
}

}  // namespace content

#include "card/card_build.h"

#include <algorithm>

#include "card/card_content.h"
#include "card/card_poster.h"
#include "format/build_error.h"
#include "format/file_bytes.h"
#include "picture/picture_encoder.h"
#include "picture/picture_import.h"
#include "text/line_table.h"
#include "tune/mod_check.h"

namespace content {

namespace {

// Far more than any tune the check can take, so that a wrong file (a video
// given as the tune) is not read whole.
constexpr std::size_t kMostTuneFileBytes = 8 * 1024 * 1024;

}  // namespace

std::vector<std::uint8_t> card_picture_block(const std::filesystem::path& path, Notes& notes) {
  const IndexedImage image = picture_from_file(path, notes);
  const auto marker = choose_run_marker(image.pixels());
  if (!marker)
    throw BuildError(
        path.string() +
        ": every one of the 256 colours stands alone somewhere, so none can mark the picture's runs: "
        "leave one colour (such as 255) unused");
  return encode_picture(image.pixels(), static_cast<std::uint16_t>(image.width()),
                        static_cast<std::uint16_t>(image.height()), image.palette, *marker);
}

std::vector<std::uint8_t> card_tune_block(const std::filesystem::path& path, Notes& notes) {
  std::vector<std::uint8_t> mod = read_file(path, kMostTuneFileBytes);
  const tune::TuneReport report = tune::check_tune(mod, path.string());
  notes.insert(notes.end(), report.warnings.begin(), report.warnings.end());
  // Bytes after the last sample are no part of the module.
  mod.resize(report.module_size);
  return mod;
}

BuiltCard build_card(const CardFolder& card, const Blocks& ours, Notes& notes) {
  BuiltCard built;
  built.content = card_content(card, notes);
  built.logo = built.content.logo ? *built.content.logo : our_logo();
  built.title = card_title(card);
  built.blocks = ours;
  if (card.settings.picture)
    built.blocks.picture = card_picture_block(card.folder / *card.settings.picture, notes);
  if (card.settings.tune) built.blocks.mod = card_tune_block(card.folder / *card.settings.tune, notes);
  built.blocks.card = card_block(built.content);
  // A card that keeps our lines and letters keeps the page's own poster, a
  // frame of the demo that shows them.
  if (built.content.empty()) return built;
  CardLine first_line{};
  if (built.content.lines) {
    first_line = (*built.content.lines)[0];
  } else {
    const std::string_view own = demo::kLineTable[0];
    std::copy_n(own.begin(), std::min(own.size(), first_line.size()), first_line.begin());
  }
  built.poster = card_poster_png(built.blocks, card.settings.letters, first_line);
  return built;
}

}  // namespace content

#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace content {

// The one-file page of a card: `page`, a built kypsnow.html that holds its
// data file inline (window.kypsnowEmbedded's data, gzip-compressed and in
// base64, as web/single_file.py writes it), with that data file replaced by
// `data_file` and the page's title by `title`, and without the card maker
// (what stands between "<!-- card maker -->" and the line "<!-- end of the
// card maker -->"): a card is to be watched. Throws BuildError when `page`
// is not such a page.
// `poster`, a PNG, replaces the picture the page shows before it starts
// (the img of id poster-image) where the page has one; empty: the page's
// own stays.
[[nodiscard]] std::string card_page(std::string_view page, std::span<const std::uint8_t> data_file,
                                    std::string_view title, std::span<const std::uint8_t> poster = {});

// `bytes` gzip-compressed (no name, no time, so the same bytes every time)
// and in base64.
[[nodiscard]] std::string packed_base64(std::span<const std::uint8_t> bytes);

}  // namespace content

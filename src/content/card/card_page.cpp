/*
 * Makes a card's page by editing a copy of a built page as plain text: each part is found by a
 * fixed mark, not by parsing the HTML. The maker's part is cut out first, so that no later search
 * can stop inside it, and then the data file, the titles and the picture are swapped in. A missing
 * mark for the data or the title ends the work with BuildError, while a missing preview title or
 * picture is passed over.
 */
#include "card/card_page.h"

#include <zlib.h>

#include <vector>

#include "format/build_error.h"

namespace content {

namespace {

constexpr std::string_view kEmbedded = "window.kypsnowEmbedded = {";
constexpr std::string_view kDataKey = "data: ";
// The card maker's part of the page, which a card's page leaves out.
constexpr std::string_view kMakerStart = "<!-- card maker -->";
constexpr std::string_view kMakerEnd = "<!-- end of the card maker -->\n";

std::vector<std::uint8_t> gzip(std::span<const std::uint8_t> bytes) {
  z_stream stream{};
  // 15 window bits, plus 16 for the gzip wrapper, whose header zlib writes
  // with no name and a time of 0.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw BuildError("cannot compress the data file for the page");
  // deflateBound gives the most that one deflate call with Z_FINISH can need, so a single call
  // ends the stream without a loop. It has to come after deflateInit2, whose settings it counts
  // with.
  std::vector<std::uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // total_out is read before deflateEnd, and the result is judged only after it, so that zlib's
  // memory is freed on failure too.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw BuildError("cannot compress the data file for the page");
  return out;
}

// Three bytes make four digits, and a last group of one or two bytes is filled up with "=": the
// single byte 77 gives the digits 19 and 16, so "TQ==". Empty input gives an empty string.
std::string base64(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left > 1 ? kDigits[(group >> 6) & 63] : '=';
    out += left > 2 ? kDigits[group & 63] : '=';
  }
  return out;
}

// The result stands both as element text and inside a double-quoted attribute, hence the quote
// among the escapes. It also keeps the later searches for markup from matching inside the title.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

[[noreturn]] void not_a_page(std::string_view what) {
  throw BuildError("the page given is not a one-file kypsnow page (" + std::string(what) +
                   "): build one with ./run.sh web, or name build-web/kypsnow.html with --page");
}

// Replaces the text between `open` and the next `close` after it, both
// kept; false when `open` is not there.
bool replace_between(std::string& page, std::string_view open, std::string_view close,
                     std::string_view text) {
  const std::size_t start = page.find(open);
  if (start == std::string::npos) return false;
  const std::size_t from = start + open.size();
  const std::size_t end = page.find(close, from);
  // A missing end leaves the page unchanged as well.
  if (end == std::string::npos) return false;
  page.replace(from, end - from, text);
  return true;
}

void remove_maker(std::string& page) {
  const std::size_t start = page.find(kMakerStart);
  if (start == std::string::npos) return;
  const std::size_t end = page.find(kMakerEnd, start);
  if (end == std::string::npos) not_a_page("the card maker's part has no end");
  page.erase(start, end + kMakerEnd.size() - start);
}

}  // namespace

std::string packed_base64(std::span<const std::uint8_t> bytes) { return base64(gzip(bytes)); }

std::string card_page(std::string_view page, std::span<const std::uint8_t> data_file, std::string_view title,
                      std::span<const std::uint8_t> poster) {
  std::string out(page);
  remove_maker(out);
  const std::size_t embedded = out.find(kEmbedded);
  if (embedded == std::string::npos) not_a_page("no embedded program");
  const std::size_t key = out.find(kDataKey, embedded);
  // The data must be the object's last member: everything from behind its key up to this end is
  // replaced, the old quotes included. A key found beyond the end is not the object's own.
  const std::size_t end = out.find(" };", embedded);
  if (key == std::string::npos || end == std::string::npos || key > end) not_a_page("no embedded data file");
  const std::size_t value = key + kDataKey.size();
  out.replace(value, end - value, "\"" + packed_base64(data_file) + "\"");
  const std::string shown = html_escaped(title);
  if (!replace_between(out, "<title>", "</title>", shown)) not_a_page("no title");
  // The title a link preview shows, where the page has one.
  static_cast<void>(replace_between(out, "<meta property=\"og:title\" content=\"", "\"", shown));
  // The PNG goes in without gzip, as the browser reads it straight from the data URL.
  if (!poster.empty())
    static_cast<void>(replace_between(out, "<img id=\"poster-image\" src=\"", "\"",
                                      "data:image/png;base64," + base64(poster)));
  return out;
}

}  // namespace content

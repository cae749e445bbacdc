#include "headless/key_script.h"

#include <charconv>

#include "services/pc_keys.h"

namespace hosts {

namespace {

std::optional<ScriptKey> parse_key(std::string_view token, std::string& error) {
  ScriptKey key;
  const auto at = token.rfind('@');
  std::string_view name = token;
  if (at != std::string_view::npos && at > 0) {
    name = token.substr(0, at);
    const std::string_view number = token.substr(at + 1);
    std::uint64_t retrace = 0;
    const auto [end, failure] = std::from_chars(number.data(), number.data() + number.size(), retrace);
    if (number.empty() || failure != std::errc() || end != number.data() + number.size() || retrace == 0) {
      error = "bad retrace number in key '" + std::string(token) + "'";
      return std::nullopt;
    }
    key.at_retrace = retrace;
  }
  const auto code = emu::pc_keys::from_name(name);
  if (!code) {
    error = "unknown key '" + std::string(name) + "'";
    return std::nullopt;
  }
  key.code = *code;
  return key;
}

}  // namespace

std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error) {
  KeyScript script;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n') {
      ++pos;
      continue;
    }
    const std::size_t end = text.find_first_of(" \t\n", pos);
    const std::string_view token =
        text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    auto key = parse_key(token, error);
    if (!key) return std::nullopt;
    script.keys.push_back(*key);
    pos += token.size();
  }
  return script;
}

}  // namespace hosts

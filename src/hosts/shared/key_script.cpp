#include "shared/key_script.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "services/pc_keys.h"

namespace hosts {

namespace {

constexpr std::string_view kBlanks = " \t\r";
// Keys written to a line of a formatted script before the next begins.
constexpr std::size_t kLineWidth = 72;
// 0x and four hex digits.
constexpr std::size_t kCodeLength = 6;

constexpr std::array<std::string_view, 9> kNames = {"space", "enter", "esc",  "tab",  "backspace",
                                                    "up",    "down",  "left", "right"};

struct CardName {
  machine::SoundCardKind card;
  std::string_view name;
};

constexpr std::array<CardName, 4> kCardNames = {{
    {machine::SoundCardKind::present, "present"},
    {machine::SoundCardKind::absent, "absent"},
    {machine::SoundCardKind::zeros, "zeros"},
    {machine::SoundCardKind::slow, "slow"},
}};

// The token as an error message quotes it: bytes that are not printable as
// \xHH, so that a binary file gives a readable line.
std::string quoted(std::string_view token) {
  std::string out = "'";
  for (const char c : token) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      out += hex;
    }
  }
  return out + "'";
}

std::optional<std::uint64_t> count_of(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || value == 0)
    return std::nullopt;
  return value;
}

std::optional<std::uint16_t> code_of(std::string_view name) {
  if (name.size() == kCodeLength && name.substr(0, 2) == "0x") {
    std::uint16_t code = 0;
    const std::string_view digits = name.substr(2);
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), code, 16);
    if (failure == std::errc() && end == digits.data() + digits.size()) return code;
    return std::nullopt;
  }
  return machine::pc_keys::from_name(name);
}

std::optional<ScriptKey> parse_key(std::string_view token, std::string& error) {
  ScriptKey key;
  const auto at = token.rfind('@');
  std::string_view name = token;
  if (at != std::string_view::npos && at > 0) {
    name = token.substr(0, at);
    key.at_retrace = count_of(token.substr(at + 1));
    if (!key.at_retrace) {
      error = "bad retrace number in key " + quoted(token);
      return std::nullopt;
    }
  }
  const auto code = code_of(name);
  if (!code) {
    error = "unknown key " + quoted(name);
    return std::nullopt;
  }
  key.code = *code;
  return key;
}

// card=KIND or frames=N; false with `error` set when the setting is bad.
bool parse_setting(std::string_view token, KeyScript& script, std::string& error) {
  const auto equals = token.find('=');
  const std::string_view what = token.substr(0, equals);
  const std::string_view value = token.substr(equals + 1);
  if (what == "card") {
    if (script.card) {
      error = "card is given twice";
      return false;
    }
    script.card = card_from_name(value);
    if (!script.card) error = "card=" + std::string(value) + " is none of present, absent, zeros, slow";
    return script.card.has_value();
  }
  if (what == "frames") {
    if (script.frames) {
      error = "frames is given twice";
      return false;
    }
    script.frames = count_of(value);
    if (!script.frames) error = "frames= needs a whole number above 0, not " + quoted(value);
    return script.frames.has_value();
  }
  error = "unknown setting " + quoted(token);
  return false;
}

bool is_comment(std::string_view line) {
  const auto start = line.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || line[start] != '#') return false;
  return start + 1 == line.size() || kBlanks.find(line[start + 1]) != std::string_view::npos;
}

bool parse_line(std::string_view line, KeyScript& script, std::string& error) {
  if (is_comment(line)) return true;
  for (std::size_t pos = line.find_first_not_of(kBlanks); pos != std::string_view::npos;
       pos = line.find_first_not_of(kBlanks, pos)) {
    const std::size_t end = std::min(line.find_first_of(kBlanks, pos), line.size());
    const std::string_view token = line.substr(pos, end - pos);
    pos = end;
    // '=' alone, or first, is the key; behind a name it sets something.
    if (token.size() > 1 && token.find('=') != std::string_view::npos && token.front() != '=' &&
        token.find('@') == std::string_view::npos) {
      if (!parse_setting(token, script, error)) return false;
      continue;
    }
    auto key = parse_key(token, error);
    if (!key) return false;
    script.keys.push_back(*key);
  }
  return true;
}

std::string token_of(const ScriptKey& key) {
  std::string token = key_name(key.code);
  // Appended piece by piece: GCC 12 at -O3 takes `"@" + number` for an
  // overlapping copy (a false -Wrestrict alarm).
  if (key.at_retrace) {
    token += '@';
    token += std::to_string(*key.at_retrace);
  }
  return token;
}

}  // namespace

std::optional<KeyScript> parse_key_script(std::string_view text, KeyScriptError& error) {
  KeyScript script;
  std::size_t line_number = 1;
  for (std::size_t start = 0; start <= text.size(); ++line_number) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    if (!parse_line(text.substr(start, end - start), script, error.reason)) {
      error.line = line_number;
      return std::nullopt;
    }
    start = end + 1;
  }
  return script;
}

std::optional<KeyScript> parse_key_script(std::string_view text, std::string& error) {
  KeyScriptError failure;
  auto script = parse_key_script(text, failure);
  if (!script) error = failure.reason;
  return script;
}

std::string format_key_script(const KeyScript& script, std::string_view comment) {
  std::string text;
  for (std::size_t start = 0; start < comment.size();) {
    const std::size_t end = std::min(comment.find('\n', start), comment.size());
    text += "# " + std::string(comment.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  if (script.card) text += "card=" + std::string(card_name(*script.card)) + "\n";
  if (script.frames) text += "frames=" + std::to_string(*script.frames) + "\n";
  std::string line;
  for (const ScriptKey& key : script.keys) {
    const std::string token = token_of(key);
    if (!line.empty() && line.size() + 1 + token.size() > kLineWidth) {
      text += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + token;
  }
  if (!line.empty()) text += line + "\n";
  return text;
}

std::string key_name(std::uint16_t code) {
  const char character = static_cast<char>(code & 0xFF);
  // A blank would split the token; the # key would read as a comment at the
  // start of a line.
  const bool printable = character > ' ' && character < 0x7F && character != '#';
  if (printable && machine::pc_keys::from_character(character) == code) return std::string(1, character);
  for (const std::string_view name : kNames) {
    if (machine::pc_keys::from_name(name) == code) return std::string(name);
  }
  for (int n = 1; n <= 12; ++n) {
    if (machine::pc_keys::function_key(n) == code) {
      std::string name = "f";
      name += std::to_string(n);
      return name;
    }
  }
  char hex[kCodeLength + 1];
  std::snprintf(hex, sizeof hex, "0x%04X", code);
  return hex;
}

std::string_view card_name(machine::SoundCardKind card) {
  for (const CardName& entry : kCardNames) {
    if (entry.card == card) return entry.name;
  }
  return "present";
}

std::optional<machine::SoundCardKind> card_from_name(std::string_view name) {
  for (const CardName& entry : kCardNames) {
    if (entry.name == name) return entry.card;
  }
  return std::nullopt;
}

}  // namespace hosts

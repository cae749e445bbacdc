#include "record/key_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace programs::record {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole of `file`; false with `error` set when it cannot be read or is
// too large.
bool read_all(std::FILE* file, const std::string& what, std::string& text, std::string& error) {
  char block[4096];
  for (;;) {
    const std::size_t count = std::fread(block, 1, sizeof block, file);
    text.append(block, count);
    if (text.size() > kLargestKeyFile) {
      error = what + " is larger than " + std::to_string(kLargestKeyFile >> 20) + " MiB: not a key script";
      return false;
    }
    if (count == sizeof block) continue;
    if (std::ferror(file) != 0) {
      error = "cannot read " + what + ": " + std::strerror(errno);
      return false;
    }
    return true;
  }
}

}  // namespace

namespace {

// A parse error's reason as one readable line of bounded length: a bad
// token may be megabytes of NUL bytes, and a terminal is no place for them.
std::string readable_reason(const std::string& reason) {
  constexpr std::size_t kMostShown = 200;
  std::string shown;
  std::size_t used = 0;
  for (; used < reason.size() && shown.size() < kMostShown; ++used) {
    const auto byte = static_cast<unsigned char>(reason[used]);
    if (byte >= 0x20 && byte != 0x7F) {
      shown.push_back(static_cast<char>(byte));
      continue;
    }
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    shown += escaped;
  }
  if (used < reason.size()) shown += "... (" + std::to_string(reason.size() - used) + " bytes more)";
  return shown;
}

}  // namespace

std::optional<hosts::KeyScript> read_key_file(const std::filesystem::path& path, std::string& error) {
  const bool from_stdin = path == "-";
  const std::string what = from_stdin ? "the key script on standard input" : "the key file " + path.string();
  std::unique_ptr<std::FILE, FileCloser> opened;
  std::FILE* file = stdin;
  if (!from_stdin) {
    errno = 0;
    opened.reset(std::fopen(path.c_str(), "rb"));
    if (!opened) {
      error = "cannot open " + what + ": " + std::strerror(errno);
      return std::nullopt;
    }
    file = opened.get();
  }
  std::string text;
  errno = 0;
  if (!read_all(file, what, text, error)) return std::nullopt;
  hosts::KeyScriptError failure;
  auto script = hosts::parse_key_script(text, failure);
  if (!script) {
    error = (from_stdin ? std::string("standard input") : path.string()) + ":" +
            std::to_string(failure.line) + ": " + readable_reason(failure.reason);
  }
  return script;
}

}  // namespace programs::record

#include "output/temporary_name.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <unordered_set>

namespace files {

namespace {

constexpr std::string_view kMarker = ".kypsnow-";
constexpr std::size_t kUniqueLength = 6;
// What POSIX promises for a name when the folder does not say.
constexpr long kCommonLongestName = 255;
constexpr int kMostLinkTries = 1000;

std::size_t longest_name(const std::filesystem::path& folder) {
  const long longest = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return static_cast<std::size_t>(longest > 0 ? longest : kCommonLongestName);
}

// `name` cut to at most `room` bytes, not in the middle of a character.
std::string_view cut(std::string_view name, std::size_t room) {
  if (name.size() <= room) return name;
  std::size_t end = room;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return name.substr(0, end);
}

// "." NAME ".kypsnow-": what every temporary of `name` starts with, before
// its PID, its dot and its six characters.
std::string hidden_head(const std::filesystem::path& folder, std::string_view name) {
  const std::string pid = std::to_string(getpid());
  // The PID of another process may have more digits than this one's.
  constexpr std::size_t kLongestPid = 10;
  const std::size_t fixed = 1 + kMarker.size() + kLongestPid + 1 + kUniqueLength;
  const std::size_t longest = longest_name(folder);
  const std::size_t room = longest > fixed ? longest - fixed : 0;
  std::string head = ".";
  head += cut(name, room);
  head += kMarker;
  return head;
}

// The PID in a temporary's name that starts with `head`; none if the name
// is not such a temporary.
std::optional<pid_t> owner_of(std::string_view entry, std::string_view head) {
  if (entry.size() <= head.size() + 1 + kUniqueLength || entry.substr(0, head.size()) != head)
    return std::nullopt;
  const std::string_view rest = entry.substr(head.size());
  const std::size_t dot = rest.size() - kUniqueLength - 1;
  if (rest[dot] != '.') return std::nullopt;
  pid_t pid = 0;
  const char* end = rest.data() + dot;
  const auto [last, failure] = std::from_chars(rest.data(), end, pid);
  if (failure != std::errc() || last != end || pid <= 0) return std::nullopt;
  return pid;
}

bool process_gone(pid_t pid) { return pid != getpid() && kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string temporary_pattern(const std::filesystem::path& folder, std::string_view name) {
  std::string hidden = hidden_head(folder, name);
  hidden += std::to_string(getpid());
  hidden += ".XXXXXX";
  return (folder / hidden).string();
}

void remove_dead_temporaries(const std::filesystem::path& folder, std::string_view name) {
  const std::string one(name);
  remove_dead_temporaries(folder, std::span<const std::string>(&one, 1));
}

void remove_dead_temporaries(const std::filesystem::path& folder, std::span<const std::string> names) {
  std::unordered_set<std::string> heads;
  for (const std::string& name : names) heads.insert(hidden_head(folder, name));
  DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    // A temporary's head runs to the last marker: its PID and its six
    // characters hold none.
    const std::string_view entry_name = entry->d_name;
    const std::size_t marker = entry_name.rfind(kMarker);
    if (marker == std::string_view::npos) continue;
    const std::string head(entry_name.substr(0, marker + kMarker.size()));
    if (!heads.contains(head)) continue;
    const auto pid = owner_of(entry_name, head);
    if (!pid || !process_gone(*pid)) continue;
    const std::filesystem::path path = folder / entry->d_name;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
  }
  closedir(listing);
}

std::optional<std::filesystem::path> hidden_link(const std::filesystem::path& existing,
                                                 const std::filesystem::path& folder, std::string_view name) {
  const std::string stem = hidden_head(folder, name) + std::to_string(getpid()) + ".old";
  for (int attempt = 0; attempt < kMostLinkTries; ++attempt) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", attempt);
    const std::filesystem::path link = folder / (stem + number);
    if (::link(existing.c_str(), link.c_str()) == 0) return link;
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace files

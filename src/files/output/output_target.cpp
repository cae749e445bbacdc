/*
 * Finds out where an output name leads and whether it can be written, before any output is opened
 * here. find_output turns a name into a stream or a place in a real folder; check_outputs does so
 * for a whole run, reduces each target to a key and looks for keys that two outputs, or an output
 * and a guarded input, share. Refusals come back as messages for the user. Of these functions only
 * prepare_output_folder changes the disk.
 */
#include "output/output_target.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace files {

namespace {

// Linux's device numbers: the memory devices (null 3, zero 5, full 7,
// random 8, urandom 9) and the terminals.
constexpr unsigned kMemoryDevices = 1;
constexpr unsigned kNullMinor = 3;
constexpr unsigned kZeroMinor = 5;
constexpr unsigned kFullMinor = 7;
constexpr unsigned kRandomMinor = 8;
constexpr unsigned kUrandomMinor = 9;
constexpr unsigned kTerminals = 4;
constexpr unsigned kOtherTerminals = 5;
constexpr unsigned kFirstPseudoTerminals = 136;
constexpr unsigned kLastPseudoTerminals = 143;
// As many links as the system itself follows before it gives up.
constexpr int kMostLinks = 40;

std::string cannot(const std::filesystem::path& name, const std::string& why) {
  return "cannot write " + name.string() + ": " + why;
}

// Copies the text at once, as a later strerror call may overwrite it.
std::string reason(int error_number) { return std::strerror(error_number); }

// Devices that are written to as they stand, such as /dev/null (1, 3) or a pseudo-terminal
// /dev/pts/0 (major 136). The minor number counts only for the memory devices, because major 1
// also holds /dev/mem.
bool writable_device(const struct stat& info) {
  const unsigned major_number = major(info.st_rdev);
  const unsigned minor_number = minor(info.st_rdev);
  if (major_number == kMemoryDevices) {
    return minor_number == kNullMinor || minor_number == kZeroMinor || minor_number == kFullMinor ||
           minor_number == kRandomMinor || minor_number == kUrandomMinor;
  }
  return major_number == kTerminals || major_number == kOtherTerminals ||
         (major_number >= kFirstPseudoTerminals && major_number <= kLastPseudoTerminals);
}

// The descriptor a name stands for: /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N; -1 for any other name.
int descriptor_named(const std::filesystem::path& name) {
  // Tidies the spelling without reading links, so that /dev//fd/3 is seen as /dev/fd/3.
  const std::string text = name.lexically_normal().string();
  if (text == "/dev/stdout") return STDOUT_FILENO;
  if (text == "/dev/stderr") return STDERR_FILENO;
  for (const std::string_view prefix : {std::string_view("/dev/fd/"), std::string_view("/proc/self/fd/")}) {
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) continue;
    int number = -1;
    const char* end = text.data() + text.size();
    const auto [last, failure] = std::from_chars(text.data() + prefix.size(), end, number);
    // The whole tail must be a number: /dev/fd/3 gives 3, /dev/fd/3x falls through to -1.
    if (failure == std::errc() && last == end) return number;
  }
  return -1;
}

void keep_identity(OutputTarget& target, const struct stat& info) {
  target.exists = true;
  target.device = info.st_dev;
  target.inode = info.st_ino;
  target.null_device =
      S_ISCHR(info.st_mode) && major(info.st_rdev) == kMemoryDevices && minor(info.st_rdev) == kNullMinor;
}

// The path a chain of symlinks ends at, whether or not a file lies there.
std::filesystem::path follow_links(std::filesystem::path path) {
  std::error_code failure;
  // is_symlink is false for a missing file too, which ends the walk at the place a dangling link
  // points to. A loop of links ends after 40 hops.
  for (int hop = 0; hop < kMostLinks && std::filesystem::is_symlink(path, failure); ++hop) {
    const std::filesystem::path link = std::filesystem::read_symlink(path, failure);
    if (failure) break;
    // A relative link counts from the folder the link lies in, not from the working folder: /a/b/x
    // with the link ../y gives /a/b/../y.
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

// The folder that would hold a new file, and whether files can be made there.
std::optional<std::filesystem::path> writable_folder(const std::filesystem::path& name,
                                                     const std::filesystem::path& file, std::string& error) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    error = cannot(name, errno == ENOENT ? "the folder " + folder.string() + " is missing"
                                         : folder.string() + ": " + reason(errno));
    return std::nullopt;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = cannot(name, folder.string() + " is not a folder");
    return std::nullopt;
  }
  // Making a file in a folder takes both the right to write and the right to search it.
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = cannot(name, "the folder " + folder.string() + ": " + reason(errno));
    return std::nullopt;
  }
  std::error_code failure;
  std::filesystem::path real = std::filesystem::canonical(folder, failure);
  // The canonical form makes two spellings of one folder equal, which file_key relies on for files
  // that do not exist yet.
  return failure ? folder : real;
}

std::optional<OutputTarget> existing_output(const std::filesystem::path& name, const struct stat& info,
                                            std::string& error) {
  OutputTarget target;
  keep_identity(target, info);
  target.path = name;
  target.descriptor = descriptor_named(name);
  // This comes before the tests on the file's type: /dev/stdout redirected to a regular file is
  // still a stream and not a file to replace.
  if (target.descriptor >= 0 || S_ISFIFO(info.st_mode) || (S_ISCHR(info.st_mode) && writable_device(info))) {
    target.kind = OutputTarget::Kind::stream;
    return target;
  }
  if (S_ISDIR(info.st_mode)) {
    error = cannot(name, "it is a folder");
    return std::nullopt;
  }
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
    error = cannot(name, "it is a device, not a file (not replaced)");
    return std::nullopt;
  }
  // What is left here besides regular files is, for example, a socket.
  if (!S_ISREG(info.st_mode)) {
    error = cannot(name, "it is not a regular file (not replaced)");
    return std::nullopt;
  }
  // The target is the file at the end of the links, so a replacement takes that file's place and
  // the link stays.
  const std::filesystem::path file = follow_links(name);
  const auto folder = writable_folder(name, file, error);
  if (!folder) return std::nullopt;
  target.path = *folder / file.filename();
  return target;
}

bool is_empty_name(const NamedFile& file) { return file.path.empty(); }

}  // namespace

std::optional<OutputTarget> find_output(const std::filesystem::path& name, std::string& error) {
  if (name.empty()) {
    error = "an output needs a file name";
    return std::nullopt;
  }
  struct stat info {};
  // stat follows links, so a dangling link fails with ENOENT just as a missing file does, and both
  // go on below. A missing folder gives ENOENT as well; writable_folder reports it.
  if (stat(name.c_str(), &info) == 0) return existing_output(name, info, error);
  if (errno != ENOENT) {
    error = cannot(name, reason(errno));
    return std::nullopt;
  }
  // No file yet (or a symlink to none): it is made where the name leads.
  const std::filesystem::path file = follow_links(name);
  // A name such as pics/ has an empty last part and leaves no file name to make.
  if (file.filename().empty() || file.filename() == "." || file.filename() == "..") {
    error = cannot(name, "it names a folder");
    return std::nullopt;
  }
  const auto folder = writable_folder(name, file, error);
  if (!folder) return std::nullopt;
  OutputTarget target;
  target.path = *folder / file.filename();
  return target;
}

namespace {

// A key that two names of one file share: the file's identity where it
// exists, else where it would be made; none for the null device.
std::optional<std::string> file_key(const OutputTarget& target) {
  if (target.exists && target.null_device) return std::nullopt;
  // Hard links and symlinks to one file share this key. An inode number is unique only within its
  // device, so both are needed, and the colon keeps 1:23 apart from 12:3.
  if (target.exists) return std::to_string(target.device) + ":" + std::to_string(target.inode);
  return "new:" + target.path.string();
}

// The key of a guarded input; none when it names nothing an output could.
std::optional<std::string> guarded_key(const GuardedInput& input) {
  if (input.path.empty()) return std::nullopt;
  struct stat info {};
  if (stat(input.path.c_str(), &info) == 0) {
    // The identity alone is enough, since file_key does not look at the path of a file that
    // exists.
    OutputTarget read;
    keep_identity(read, info);
    return file_key(read);
  }
  // A missing input has no contents to lose; it matters only if it is looked up by name, as an
  // output made there would then be found.
  if (!input.by_name) return std::nullopt;
  // Not there: the place where an output would make it.
  std::error_code failure;
  const std::filesystem::path folder = input.path.has_parent_path() ? input.path.parent_path() : ".";
  const std::filesystem::path real = std::filesystem::canonical(folder, failure);
  if (failure) return std::nullopt;
  // Must have the same form as file_key's key for a new file, or the two would never match.
  return "new:" + (real / input.path.filename()).string();
}

}  // namespace

OutputCheck check_outputs(const std::vector<NamedFile>& outputs, const std::vector<GuardedInput>& inputs) {
  // All names are tested for emptiness first, so an empty one gets the clash exit code with its
  // option, before find_output could refuse it with the other code.
  for (const NamedFile& output : outputs) {
    if (is_empty_name(output)) return {kExitOutputsClash, output.option + " needs a file name, not ''"};
  }
  // Which output each file key belongs to: the check stays fast for the
  // thousands of pictures a run can be asked for.
  std::unordered_map<std::string, std::size_t> owners;
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    std::string error;
    const auto target = find_output(outputs[i].path, error);
    if (!target) return {kExitOutputRefused, error};
    const auto key = file_key(*target);
    // The null device has no key, so several outputs may name it.
    if (!key) continue;
    // emplace keeps the first owner: if outputs 0 and 2 share a file, the entry still says 0 and
    // the message names the earlier option first.
    const auto [owner, added] = owners.emplace(*key, i);
    if (added) continue;
    return {kExitOutputsClash, outputs[owner->second].option + " and " + outputs[i].option +
                                   " name the same file, " + outputs[i].path.string() +
                                   ": one would be lost"};
  }
  // Inputs are compared with the outputs only, so two inputs may be the same file. This needs the
  // finished owners map.
  for (const GuardedInput& input : inputs) {
    const auto key = guarded_key(input);
    const auto owner = key ? owners.find(*key) : owners.end();
    if (owner == owners.end()) continue;
    const NamedFile& output = outputs[owner->second];
    const std::string harm =
        input.by_name ? ": a later run would read it in place of its own file" : ": it would be lost";
    return {kExitOutputsClash, output.option + " names " + input.called + ", " + output.path.string() + harm};
  }
  return {};
}

// Lists at most the given number of files, in no set order. A folder that cannot be opened gives
// an empty list, and an error on the way ends the walk with what was found so far.
std::vector<GuardedInput> files_in_folder(const std::filesystem::path& folder, const std::string& called,
                                          std::size_t most) {
  std::vector<GuardedInput> found;
  std::error_code failure;
  // Links to folders are followed, so files reached through them are guarded too.
  auto entry = std::filesystem::recursive_directory_iterator(
      folder, std::filesystem::directory_options::follow_directory_symlink, failure);
  for (; !failure && entry != std::filesystem::recursive_directory_iterator() && found.size() < most;
       entry.increment(failure)) {
    // Has its own error code, so that an entry whose type cannot be read is passed over and does
    // not end the walk.
    std::error_code ignored;
    if (entry->is_regular_file(ignored)) found.push_back({called, entry->path()});
  }
  return found;
}

// Compares identities, not names, so a regular file that standard output is redirected to counts
// as well. With standard output closed fstat fails and the answer is no.
bool is_standard_output(const OutputTarget& target) {
  struct stat info {};
  return target.exists && fstat(STDOUT_FILENO, &info) == 0 && info.st_dev == target.device &&
         info.st_ino == target.inode;
}

bool prepare_output_folder(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) {
    error = "an output folder needs a name";
    return false;
  }
  std::error_code failure;
  // A failure is not acted on here: the tests below decide by what is there afterwards. It is kept
  // because it tells more than stat, which might only say that the folder is missing.
  std::filesystem::create_directories(folder, failure);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    error =
        "cannot make the folder " + folder.string() + ": " + (failure ? failure.message() : reason(errno));
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = "cannot write into " + folder.string() + ": it is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write into " + folder.string() + ": " + reason(errno);
    return false;
  }
  return true;
}

}  // namespace files

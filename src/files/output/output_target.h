#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace files {

// What a name given for an output file stands for. Every program decides
// through this what it may write where, before it does any work:
//  - a regular file, or no file yet, is a `file`: written under a hidden
//    temporary name beside it and renamed when whole (a symlink is followed,
//    so the file it names is replaced and the link stays);
//  - a FIFO, one of the process's own descriptors (/dev/stdout, /dev/fd/N),
//    a terminal or one of the null, zero, full and random devices is a
//    `stream`: the finished bytes are written into it;
//  - anything else (a folder, another device, a socket, a symlink loop, a
//    missing or unwritable folder) is refused, with the reason.
struct OutputTarget {
  enum class Kind { file, stream };
  Kind kind = Kind::file;
  // file: where the file lies, symlinks followed; stream: the name as given.
  std::filesystem::path path;
  // A stream that is a descriptor of this process: its number; else -1.
  int descriptor = -1;
  // The file's identity where it exists, to tell two names of one file.
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool null_device = false;
};

// The target of an output name; nothing when it cannot be written, with
// `error` as "cannot write NAME: why".
[[nodiscard]] std::optional<OutputTarget> find_output(const std::filesystem::path& name, std::string& error);

// Whether the target is where this process's standard output goes.
[[nodiscard]] bool is_standard_output(const OutputTarget& target);

// A file named by one of a program's options: "--wav" and its value.
struct NamedFile {
  std::string option;
  std::filesystem::path path;
};

// An input that no output may name, and how a message calls it: "the data
// file in use", "the same file as --inspect". An output names it when it is
// the same file (by device and inode: any path, hard link or symlink to it);
// one `by_name` is a name a lookup would read, guarded as a place (its
// folder's identity and its name as spelled) even while no file is there,
// so that no output can take the place of the input for a later run.
struct GuardedInput {
  std::string called;
  std::filesystem::path path;
  bool by_name = false;
};

// Every regular file under `folder` (symlinks followed, at most `most`
// files), each as an input called `called`: the sources a builder reads.
[[nodiscard]] std::vector<GuardedInput> files_in_folder(const std::filesystem::path& folder,
                                                        const std::string& called, std::size_t most = 10000);

inline constexpr int kExitOutputRefused = 1;
inline constexpr int kExitOutputsClash = 2;

struct OutputCheck {
  int exit_code = 0;  // 0: every output can be written
  std::string error;  // one line
};

// Checks a run's outputs before it starts: an empty name or two outputs
// naming one file or an output naming a guarded input gives exit code 2, an
// output that cannot be written exit code 1. Two outputs into the null
// device are no clash: it keeps nothing of either.
[[nodiscard]] OutputCheck check_outputs(const std::vector<NamedFile>& outputs,
                                        const std::vector<GuardedInput>& inputs = {});

// Makes a folder for a program's files if it is missing and checks that it
// can be written in; false with `error` saying which folder and why.
[[nodiscard]] bool prepare_output_folder(const std::filesystem::path& folder, std::string& error);

}  // namespace files

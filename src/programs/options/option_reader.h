#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace programs {

// One option a program takes: its long name without the dashes ("frames"),
// a short letter or '\0', and whether a value follows it.
struct OptionSpec {
  std::string_view name;
  char letter = '\0';
  bool takes_value = false;
};

// What the reader found next: an option, with its value when it takes one,
// or an operand.
struct CommandItem {
  // The option as declared; nullptr for an operand.
  const OptionSpec* option = nullptr;
  // The option's value, or the operand.
  std::string value;

  [[nodiscard]] bool is(std::string_view name) const { return option != nullptr && option->name == name; }
  [[nodiscard]] bool is_operand() const { return option == nullptr; }
  // "--name", as messages call the option.
  [[nodiscard]] std::string spelled() const;
};

// Reads a command line by the GNU conventions: "--name value" and
// "--name=value"; short letters alone ("-h"), bundled ("-hv") or with their
// value ("-o FILE", "-oFILE"); "--" ends the options, and "-" alone is an
// operand. Long names must be given whole. At the first fault (an unknown
// option, a missing value, a value given to an option that takes none) the
// reading stops with a one-line reason in error().
class OptionReader {
 public:
  OptionReader(std::span<const std::string> args, std::span<const OptionSpec> options);

  // The next option or operand; nothing at the end or at a fault.
  [[nodiscard]] std::optional<CommandItem> next();
  // Why the reading stopped early; empty when it reached the end.
  [[nodiscard]] const std::string& error() const { return error_; }

 private:
  [[nodiscard]] std::optional<CommandItem> read_long(std::string_view arg);
  [[nodiscard]] std::optional<CommandItem> read_short();
  [[nodiscard]] const OptionSpec* find_long(std::string_view name) const;
  [[nodiscard]] const OptionSpec* find_short(char letter) const;
  [[nodiscard]] std::optional<CommandItem> fault(std::string reason);

  std::span<const std::string> args_;
  std::span<const OptionSpec> options_;
  std::size_t index_ = 0;
  // Within a bundle of short letters: where the next letter is; 0 outside one.
  std::size_t letter_ = 0;
  bool options_ended_ = false;
  std::string error_;
};

// Reads a command line of options only into `into`: `take(into, item,
// error)` takes one option, answering false with `error` said for a bad
// value. An operand is refused as "unexpected operand 'X'" followed by
// `operand_note`. False, with `error` saying why, at the first fault.
template <typename Into, typename Take>
[[nodiscard]] bool read_options_only(std::span<const std::string> args, std::span<const OptionSpec> options,
                                     Into& into, Take take, std::string& error,
                                     std::string_view operand_note = {}) {
  OptionReader reader(args, options);
  while (const auto item = reader.next()) {
    if (item->is_operand()) {
      error = "unexpected operand '" + item->value + "'" + std::string(operand_note);
      return false;
    }
    if (!take(into, *item, error)) return false;
  }
  error = reader.error();
  return error.empty();
}

// The arguments after the program's name.
[[nodiscard]] std::vector<std::string> arguments(int argc, char** argv);

}  // namespace programs

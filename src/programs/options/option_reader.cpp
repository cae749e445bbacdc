/*
 * Walks the arguments once, giving one option or operand per call of next(). `index_` is the
 * argument being read, and `letter_` is the place inside a bundle of short letters, kept between
 * calls so that "-hv" gives two items. Long and short forms are looked up in the same table of
 * options, and a fault is remembered in `error_`, which ends the reading for good.
 */
#include "options/option_reader.h"

#include <algorithm>

namespace programs {

std::string CommandItem::spelled() const {
  return option == nullptr ? value : "--" + std::string(option->name);
}

OptionReader::OptionReader(std::span<const std::string> args, std::span<const OptionSpec> options)
    : args_(args), options_(options) {}

std::optional<CommandItem> OptionReader::next() {
  if (!error_.empty()) return std::nullopt;
  // An unfinished bundle goes first, since `index_` still points at its argument.
  if (letter_ != 0) return read_short();
  if (index_ == args_.size()) return std::nullopt;
  const std::string_view arg = args_[index_];
  // The size test makes "-" and an empty argument operands.
  if (options_ended_ || arg.size() < 2 || arg[0] != '-') {
    ++index_;
    return CommandItem{nullptr, std::string(arg)};
  }
  if (arg == "--") {
    options_ended_ = true;
    ++index_;
    // Recurses once at most: with `options_ended_` set, even a second "--" is an operand.
    return next();
  }
  if (arg[1] == '-') return read_long(arg);
  letter_ = 1;
  return read_short();
}

std::optional<CommandItem> OptionReader::read_long(std::string_view arg) {
  const std::size_t equals = arg.find('=');
  // For "--frames=90" the '=' is at 8, so the name is the 6 characters from 2: "frames".
  const std::string_view name = arg.substr(2, equals == std::string_view::npos ? arg.npos : equals - 2);
  const OptionSpec* option = find_long(name);
  const std::string shown = "--" + std::string(name);
  if (option == nullptr) return fault("unknown option '" + shown + "'");
  ++index_;
  if (equals != std::string_view::npos) {
    if (!option->takes_value) return fault("option '" + shown + "' takes no value");
    return CommandItem{option, std::string(arg.substr(equals + 1))};
  }
  if (!option->takes_value) return CommandItem{option, {}};
  if (index_ == args_.size()) return fault("option '" + shown + "' needs a value");
  // The next argument is taken whatever it looks like, even when it starts with a dash.
  return CommandItem{option, args_[index_++]};
}

std::optional<CommandItem> OptionReader::read_short() {
  const std::string& arg = args_[index_];
  const char letter = arg[letter_];
  const OptionSpec* option = find_short(letter);
  if (option == nullptr) return fault(std::string("unknown option '-") + letter + "'");
  ++letter_;
  const bool last = letter_ == arg.size();
  if (!option->takes_value) {
    // The argument is left only after its last letter; until then `letter_` stays above 0 and
    // next() comes back here.
    if (last) letter_ = 0, ++index_;
    return CommandItem{option, {}};
  }
  const std::size_t rest = letter_;
  letter_ = 0;
  ++index_;
  // For "-oFILE" `rest` is 2, so the value is "FILE".
  if (!last) return CommandItem{option, arg.substr(rest)};
  if (index_ == args_.size()) return fault(std::string("option '-") + letter + "' needs a value");
  return CommandItem{option, args_[index_++]};
}

const OptionSpec* OptionReader::find_long(std::string_view name) const {
  const auto found = std::find_if(options_.begin(), options_.end(),
                                  [name](const OptionSpec& option) { return option.name == name; });
  // The pointer leads into the caller's table, which must outlive the items.
  return found == options_.end() ? nullptr : &*found;
}

const OptionSpec* OptionReader::find_short(char letter) const {
  const auto found = std::find_if(options_.begin(), options_.end(), [letter](const OptionSpec& option) {
    // '\0' marks an option without a letter, so it must never match.
    return letter != '\0' && option.letter == letter;
  });
  return found == options_.end() ? nullptr : &*found;
}

std::optional<CommandItem> OptionReader::fault(std::string reason) {
  error_ = std::move(reason);
  return std::nullopt;
}

std::vector<std::string> arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

}  // namespace programs

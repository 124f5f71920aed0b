/*
 * Turns the program's arguments into one CommandLine whose action tells main what to do. Options
 * are read first, long ones through FindLongOption and short ones letter by letter; the words left
 * over are the source and the flag. Only then are combinations checked, so the order of the
 * options does not matter there. The first error ends the parse with the result of Refused.
 */
#include "runcontrol/options.h"

namespace {

enum class Option { kNone, kBatch, kCheck, kHelp, kOutput, kVersion };

struct LongOption {
  std::string_view name;
  Option option;
  bool takesArgument;
};

// clang-format off
constexpr LongOption kLongOptions[] = {
    {"batch",   Option::kBatch,   false},
    {"check",   Option::kCheck,   false},
    {"help",    Option::kHelp,    false},
    {"output",  Option::kOutput,  true},
    {"version", Option::kVersion, false},
};
// clang-format on

CommandLine Refused(std::string_view before, std::string_view word, std::string_view after) {
  // Starts from a new CommandLine, so nothing parsed before the error reaches the caller.
  CommandLine line;
  line.action = Action::kUsageError;
  line.error.Append(before);
  line.error.Append(word);
  line.error.Append(after);
  return line;
}

// The long option that `name` names in full or by a beginning of it that
// fits no other; `ambiguous` when it begins several.
const LongOption* FindLongOption(std::string_view name, bool& ambiguous) {
  ambiguous = false;
  const LongOption* found = nullptr;
  for (const LongOption& option : kLongOptions) {
    // A full name wins at once, even if it is also the beginning of a longer one.
    if (option.name == name) return &option;
    // An empty name, as in "--=x", would begin every option; it is kept out and so ends as
    // unknown.
    if (!name.empty() && option.name.starts_with(name)) {
      if (found != nullptr) ambiguous = true;
      found = &option;
    }
  }
  return ambiguous ? nullptr : found;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool batch = false;
  bool check = false;
  int at = 1;
  while (at < argc) {
    const std::string_view word = argv[at];
    if (word == "--") {
      // Steps over the "--" itself, so that the next word is the source even if it starts with a
      // dash.
      ++at;
      break;
    }
    // A lone "-" is a name (standard input), as for every Unix tool.
    if (word.size() < 2 || word[0] != '-') break;
    ++at;

    if (word[1] == '-') {
      const std::string_view body = word.substr(2);
      const std::size_t equals = body.find('=');
      // Without an equals sign the count is npos and the name is the whole body.
      const std::string_view name = body.substr(0, equals);
      bool ambiguous = false;
      const LongOption* option = FindLongOption(name, ambiguous);
      const std::string_view shown = word.substr(0, 2 + name.size());
      if (ambiguous) return Refused("option '", shown, "' is ambiguous");
      if (option == nullptr) return Refused("unknown option '", word, "'");
      // Messages use the full name even if it was shortened: "--he=1" is reported as '--help'.
      const std::string_view full = option->name;
      if (!option->takesArgument && equals != std::string_view::npos) {
        return Refused("option '--", full, "' takes no argument");
      }
      switch (option->option) {
        // Help and version return at once, so words behind them are not examined, while an error
        // before them is still refused.
        case Option::kHelp:
          line.action = Action::kHelp;
          return line;
        case Option::kVersion:
          line.action = Action::kVersion;
          return line;
        case Option::kBatch:
          batch = true;
          break;
        case Option::kCheck:
          check = true;
          break;
        case Option::kOutput:
          // "--output=" gives an empty base that still counts as given, which is why hasOutput is
          // kept apart from the text.
          if (equals != std::string_view::npos) {
            line.output = body.substr(equals + 1);
          } else if (at < argc) {
            // The index already points behind the option, so this takes the following word, even
            // one with a dash, and steps over it.
            line.output = argv[at++];
          } else {
            return Refused("option '--", full, "' needs an argument (the bulletins' base name)");
          }
          line.hasOutput = true;
          break;
        case Option::kNone:
          break;
      }
      continue;
    }

    // Short options, grouped or alone; -o takes the rest of its word or the
    // next word.
    for (std::size_t i = 1; i < word.size(); ++i) {
      const char c = word[i];
      if (c == 'b') {
        batch = true;
      } else if (c == 'o') {
        if (i + 1 < word.size()) {
          line.output = word.substr(i + 1);
        } else if (at < argc) {
          line.output = argv[at++];
        } else {
          return Refused("option '-o' needs an argument (the bulletins' base name)", "", "");
        }
        line.hasOutput = true;
        // The rest of the word is used up: "-bofile" sets batch and the output "file", and its
        // letters are not read as options.
        break;
      } else {
        return Refused("unknown option '-", std::string_view(&word[i], 1), "'");
      }
    }
  }

  if (at < argc) {
    line.hasSource = true;
    line.source = argv[at];
    // The word after the source is the flag; further words are not looked at.
    if (at + 1 < argc) line.flag = argv[at + 1];
  }

  if (check) {
    if (batch || line.hasOutput || line.hasSource) {
      return Refused("'--check' takes no text file and no other option", "", "");
    }
    line.action = Action::kCheck;
    return line;
  }
  if (!batch) {
    if (line.hasOutput) return Refused("'-o' (--output) works only with --batch", "", "");
    return line;
  }
  if (!line.hasSource) return Refused("'--batch' needs the name of a text file", "", "");
  // Reached only with --batch; a plain run has returned above with its "-" unchanged. Standard
  // input has no name to serve as the base, hence the need for -o. The source is then emptied, but
  // hasSource stays true.
  if (line.source == "-") {
    if (!line.hasOutput) {
      return Refused("a text file of '-' (standard input) needs -o BASE to name the bulletins", "",
                     "");
    }
    line.source = {};
  }
  line.action = Action::kBatch;
  return line;
}

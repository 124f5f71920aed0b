#include "runcontrol/options.h"

#include <initializer_list>

#include "common/utf8_character.h"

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

CommandLine Refused(std::initializer_list<std::string_view> parts) {
  CommandLine line;
  line.action = Action::kUsageError;
  for (std::string_view part : parts) line.error.Append(part);
  return line;
}

// A refusal that names a word of the command line, which may hold anything.
CommandLine RefusedWord(std::string_view before, std::string_view word, std::string_view after) {
  return Refused({before, QuotedWord(word).View(), after});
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

// What the words in front of the text file's name asked for. `line.action`
// is kRun until an option decides it (help, version, a refusal).
struct Taken {
  CommandLine line;
  bool batch = false;
  bool check = false;
  /// A word stood behind the text file's name (line.flag, maybe empty), and
  /// `extra` behind that one.
  bool hasFlag = false;
  bool hasExtra = false;
  std::string_view extra;
};

void Refuse(Taken& taken, std::initializer_list<std::string_view> parts) {
  taken.line = Refused(parts);
}

void RefuseWord(Taken& taken, std::string_view before, std::string_view word,
                std::string_view after) {
  taken.line = RefusedWord(before, word, after);
}

// The words behind the program's name, read one at a time.
struct Words {
  int argc;
  const char* const* argv;
  int at = 1;

  bool More() const { return at < argc; }
  std::string_view Next() { return argv[at++]; }
};

// One long option, `--name` or `--name=value`; the value of --output may
// also be the next word.
void TakeLongOption(std::string_view word, Words& words, Taken& taken) {
  const std::string_view body = word.substr(2);
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  bool ambiguous = false;
  const LongOption* option = FindLongOption(name, ambiguous);
  if (ambiguous) {
    return RefuseWord(taken, "option ", word.substr(0, 2 + name.size()), " is ambiguous");
  }
  if (option == nullptr) return RefuseWord(taken, "unknown option ", word, "");
  if (!option->takesArgument && equals != std::string_view::npos) {
    return Refuse(taken, {"option '--", option->name, "' takes no argument"});
  }
  switch (option->option) {
    case Option::kHelp:
      taken.line.action = Action::kHelp;
      break;
    case Option::kVersion:
      taken.line.action = Action::kVersion;
      break;
    case Option::kBatch:
      taken.batch = true;
      break;
    case Option::kCheck:
      taken.check = true;
      break;
    case Option::kOutput:
      if (equals != std::string_view::npos) {
        taken.line.output = body.substr(equals + 1);
      } else if (words.More()) {
        taken.line.output = words.Next();
      } else {
        return Refuse(
            taken, {"option '--", option->name, "' needs an argument (the bulletins' base name)"});
      }
      taken.line.hasOutput = true;
      break;
    case Option::kNone:
      break;
  }
}

// Short options, grouped or alone; -o takes the rest of its word or the
// next word, and -h (--help) wins over what follows.
void TakeShortOptions(std::string_view word, Words& words, Taken& taken) {
  for (std::size_t i = 1; i < word.size(); ++i) {
    const char c = word[i];
    if (c == 'h') {
      taken.line.action = Action::kHelp;
      return;
    }
    if (c == 'b') {
      taken.batch = true;
    } else if (c == 'o') {
      if (i + 1 < word.size()) {
        taken.line.output = word.substr(i + 1);
      } else if (words.More()) {
        taken.line.output = words.Next();
      } else {
        return Refuse(taken, {"option '-o' needs an argument (the bulletins' base name)"});
      }
      taken.line.hasOutput = true;
      return;
    } else {
      // The whole character, when the byte begins one of UTF-8.
      const std::size_t length = DecodeUtf8Character(word.substr(i)).length;
      char option[5] = {'-'};
      const std::size_t copied = word.copy(option + 1, length > 0 ? length : 1, i);
      return RefuseWord(taken, "unknown option ", std::string_view(option, 1 + copied), "");
    }
  }
}

// The options up to the first word that is none, or `--`; then the text
// file's name and the flag behind it. Stops at the first option that decides
// the action.
Taken TakeWords(int argc, const char* const* argv) {
  Taken taken;
  Words words{argc, argv};
  while (words.More() && taken.line.action == Action::kRun) {
    const std::string_view word = argv[words.at];
    if (word == "--") {
      ++words.at;
      break;
    }
    // A lone "-" is a name (standard input), as for every Unix tool.
    if (word.size() < 2 || word[0] != '-') break;
    ++words.at;
    if (word[1] == '-') {
      TakeLongOption(word, words, taken);
    } else {
      TakeShortOptions(word, words, taken);
    }
  }
  if (taken.line.action == Action::kRun && words.More()) {
    taken.line.hasSource = true;
    taken.line.source = words.Next();
    taken.hasFlag = words.More();
    if (taken.hasFlag) taken.line.flag = words.Next();
    taken.hasExtra = words.More();
    if (taken.hasExtra) taken.extra = words.Next();
  }
  return taken;
}

// A script's command line says all it means: a word that the interactive
// program would ignore behind the text file's name (an option put there, a
// pause word but y or Y, a word behind it) is refused rather than dropped.
// True when `line` was set to the refusal.
bool RefusedWords(const Taken& taken, CommandLine& line) {
  constexpr std::string_view kHint = " (options go before the text file's name)";
  if (taken.hasFlag && taken.line.flag != "y" && taken.line.flag != "Y") {
    line = Refused({"unexpected ", QuotedWord(taken.line.flag).View(),
                    " after the text file's name: only y or Y may follow it", kHint});
    return true;
  }
  if (taken.hasExtra) {
    line = Refused({"unexpected ", QuotedWord(taken.extra).View(), " after ",
                    QuotedWord(taken.line.flag).View(), ": nothing may follow it", kHint});
    return true;
  }
  return false;
}

// A base that names no bulletin: an empty one would make hidden files
// (.ANS, ...), and a folder (ending in a slash) takes the text file's own
// name, which standard input has not. True when `line` was set to the
// refusal.
bool RefusedOutput(const Taken& taken, CommandLine& line) {
  if (!taken.line.hasOutput) return false;
  const std::string_view base = taken.line.output;
  if (base.empty()) {
    line = Refused({"the bulletins' base name given with -o is empty"});
    return true;
  }
  if (base.ends_with('/') && taken.line.source == "-") {
    line = RefusedWord("-o ", base,
                       " names a folder, and a text on standard input has no name to give the "
                       "bulletins in it: give one behind the slash");
    return true;
  }
  return false;
}

// --check takes the words a batch run takes, without --batch itself.
CommandLine CheckLine(const Taken& taken) {
  CommandLine line = taken.line;
  if (taken.batch) return Refused({"'--check' and '--batch' do not go together"});
  if (line.hasOutput && !line.hasSource) {
    return Refused({"'-o' with --check needs the name of a text file"});
  }
  if (RefusedWords(taken, line) || RefusedOutput(taken, line)) return line;
  if (line.hasSource && line.source == "-") line.source = {};
  line.action = Action::kCheck;
  return line;
}

CommandLine BatchLine(const Taken& taken) {
  CommandLine line = taken.line;
  if (!line.hasSource) return Refused({"'--batch' needs the name of a text file"});
  if (RefusedWords(taken, line) || RefusedOutput(taken, line)) return line;
  if (line.source == "-") {
    if (!line.hasOutput) {
      return Refused({"a text file of '-' (standard input) needs -o BASE to name the bulletins"});
    }
    line.source = {};
  }
  line.action = Action::kBatch;
  return line;
}

CommandLine RunLine(const Taken& taken) {
  if (taken.line.hasOutput) return Refused({"'-o' (--output) works only with --batch"});
  return taken.line;
}

}  // namespace

FilePath BulletinBaseOf(const CommandLine& line) {
  if (!line.hasOutput) return FilePath(line.source);
  FilePath base(line.output);
  if (line.output.ends_with('/')) (void)base.Append(LeafPart(line.source));
  return base;
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  const Taken taken = TakeWords(argc, argv);
  if (taken.line.action != Action::kRun) return taken.line;
  if (taken.check) return CheckLine(taken);
  if (taken.batch) return BatchLine(taken);
  return RunLine(taken);
}

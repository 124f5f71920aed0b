/*
 * Checks the command-line parser against a table of word lists, each with the action, text file,
 * flag, base and error sentence it must give, then checks the bulletins' base worked out from a
 * parsed line. The helpers put a program name in front of the words, so that the tables hold only
 * what a user would type, and show those words when a row fails. The empty argument vector has a
 * test of its own, which calls the parser directly.
 */
#include "runcontrol/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One command line and what it must give. Null and empty differ for source and output: null means
// that none was given, while an empty source is a text file named by an empty word or, in a batch
// run or a check, standard input.
struct Case {
  std::vector<const char*> words;  // behind the program's name
  Action action;
  const char* source;  // nullptr: no text file named
  // Not null in any row, because it is compared as a string; a line without a flag has an empty
  // one.
  const char* flag;
  const char* output;  // nullptr: no -o
  // Compared in every row: the whole sentence for a refusal, empty for the rest.
  const char* error;
};

// The source, flag and output of the result are views into the words, not copies. The local argv
// holds only pointers and may go; the characters must outlive the result, as the literals in the
// tables do. A word taken from a temporary std::string would leave the views dangling.
CommandLine Parse(const std::vector<const char*>& words) {
  std::vector<const char*> argv = {"quillpost"};
  argv.insert(argv.end(), words.begin(), words.end());
  // The parser goes by the count alone, so the vector needs no closing null pointer: the words -b
  // and NEWS make a count of 3.
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Quotes each word by itself, so that an empty one stays visible: -b and an empty word give '-b'
// ''. Nothing is escaped, so the result is for reading and not for a shell.
std::string Shown(const std::vector<const char*>& words) {
  std::string shown;
  for (const char* word : words) shown += std::string(" '") + word + "'";
  return shown;
}

constexpr Action kRun = Action::kRun;
constexpr Action kBatch = Action::kBatch;
constexpr Action kError = Action::kUsageError;

}  // namespace

// Some rows traced: -boOUT sets batch at b, then o takes the rest of the word, OUT, as the base.
// In -b --output -x NEWS the option takes the next word whatever it looks like, so the base is -x.
// With -o A -o B the later base replaces the earlier. In -bh --foo the h decides the action and
// reading stops before --foo, whereas --foo=1 --help is refused at its first word.
TEST(ParseCommandLine, Table) {
  // clang-format off
  const Case cases[] = {
      // Every command line without options means what it always did.
      {{},                            kRun,   nullptr, "",    nullptr, ""},
      {{"NEWS"},                      kRun,   "NEWS",  "",    nullptr, ""},
      {{"NEWS", "y"},                 kRun,   "NEWS",  "y",   nullptr, ""},
      {{"NEWS", "--help", "x"},       kRun,   "NEWS",  "--help", nullptr, ""},
      {{"-"},                         kRun,   "-",     "",    nullptr, ""},
      {{""},                          kRun,   "",      "",    nullptr, ""},
      {{"--"},                        kRun,   nullptr, "",    nullptr, ""},
      {{"--", "-NEWS", "Y"},          kRun,   "-NEWS", "Y",   nullptr, ""},
      {{"--", "--help"},              kRun,   "--help", "",   nullptr, ""},
      // Batch runs.
      {{"--batch", "NEWS"},           kBatch, "NEWS",  "",    nullptr, ""},
      {{"-b", "NEWS", "y"},           kBatch, "NEWS",  "y",   nullptr, ""},
      {{"--bat", "NEWS"},             kBatch, "NEWS",  "",    nullptr, ""},
      {{"-b", "-o", "OUT", "NEWS"},   kBatch, "NEWS",  "",    "OUT",   ""},
      {{"-bo", "OUT", "NEWS"},        kBatch, "NEWS",  "",    "OUT",   ""},
      {{"-boOUT", "NEWS"},            kBatch, "NEWS",  "",    "OUT",   ""},
      {{"--output=OUT", "-b", "NEWS"}, kBatch, "NEWS", "",    "OUT",   ""},
      {{"-b", "--output", "-x", "NEWS"}, kBatch, "NEWS", "",  "-x",    ""},
      {{"-b", "-o", "out/", "NEWS"},  kBatch, "NEWS",  "",    "out/",  ""},
      {{"--check", "-o", "out/", "NEWS"}, Action::kCheck, "NEWS", "", "out/", ""},
      // A base that names no bulletin.
      {{"-b", "--output=", "NEWS"},   kError, nullptr, "",    nullptr,
       "the bulletins' base name given with -o is empty"},
      {{"--check", "-o", "", "NEWS"}, kError, nullptr, "",    nullptr,
       "the bulletins' base name given with -o is empty"},
      {{"-b", "-o", "out/", "-"},     kError, nullptr, "",    nullptr,
       "-o 'out/' names a folder, and a text on standard input has no name to give the "
       "bulletins in it: give one behind the slash"},
      {{"--check", "-o", "out/", "-"}, kError, nullptr, "",   nullptr,
       "-o 'out/' names a folder, and a text on standard input has no name to give the "
       "bulletins in it: give one behind the slash"},
      {{"-b", "-o", "OUT", "-"},      kBatch, "",      "",    "OUT",   ""},
      {{"-b", "-o", "OUT", "--", "-"}, kBatch, "",     "",    "OUT",   ""},
      {{"-b", "--", "-NEWS"},         kBatch, "-NEWS", "",    nullptr, ""},
      {{"-b", "-o", "A", "-o", "B", "NEWS"}, kBatch, "NEWS", "", "B",  ""},
      // The others.
      {{"--check"},                   Action::kCheck,   nullptr, "", nullptr, ""},
      {{"--check", "NEWS"},           Action::kCheck,   "NEWS",  "", nullptr, ""},
      {{"--check", "-o", "OUT", "NEWS", "y"}, Action::kCheck, "NEWS", "y", "OUT", ""},
      {{"--check", "-"},              Action::kCheck,   "",      "", nullptr, ""},
      {{"--help"},                    Action::kHelp,    nullptr, "", nullptr, ""},
      {{"--he"},                      Action::kHelp,    nullptr, "", nullptr, ""},
      {{"--help", "--foo"},           Action::kHelp,    nullptr, "", nullptr, ""},
      {{"-h"},                        Action::kHelp,    nullptr, "", nullptr, ""},
      {{"-bh", "--foo"},              Action::kHelp,    nullptr, "", nullptr, ""},
      {{"-b", "--version", "NEWS"},   Action::kVersion, nullptr, "", nullptr, ""},
      // Command lines that mean nothing.
      {{"--foo"},                     kError, nullptr, "", nullptr, "unknown option '--foo'"},
      {{"--foo=1", "--help"},         kError, nullptr, "", nullptr, "unknown option '--foo=1'"},
      {{"-x", "NEWS"},                kError, nullptr, "", nullptr, "unknown option '-x'"},
      {{"-bx", "NEWS"},               kError, nullptr, "", nullptr, "unknown option '-x'"},
      {{"--batch=1", "NEWS"},         kError, nullptr, "", nullptr,
       "option '--batch' takes no argument"},
      {{"-b", "-o"},                  kError, nullptr, "", nullptr,
       "option '-o' needs an argument (the bulletins' base name)"},
      {{"-b", "--output"},            kError, nullptr, "", nullptr,
       "option '--output' needs an argument (the bulletins' base name)"},
      {{"-b"},                        kError, nullptr, "", nullptr,
       "'--batch' needs the name of a text file"},
      {{"-b", "--"},                  kError, nullptr, "", nullptr,
       "'--batch' needs the name of a text file"},
      {{"-b", "-"},                   kError, nullptr, "", nullptr,
       "a text file of '-' (standard input) needs -o BASE to name the bulletins"},
      {{"-o", "OUT", "NEWS"},         kError, nullptr, "", nullptr,
       "'-o' (--output) works only with --batch"},
      {{"--check", "-b", "NEWS"},     kError, nullptr, "", nullptr,
       "'--check' and '--batch' do not go together"},
      {{"--check", "-o", "OUT"},      kError, nullptr, "", nullptr,
       "'-o' with --check needs the name of a text file"},
      // In --batch every word counts: only y or Y behind the text file's
      // name, and nothing behind that.
      {{"-b", "NEWS", "-o", "X"},     kError, nullptr, "", nullptr,
       "unexpected '-o' after the text file's name: only y or Y may follow it (options go before "
       "the text file's name)"},
      {{"-b", "NEWS", "yes"},         kError, nullptr, "", nullptr,
       "unexpected 'yes' after the text file's name: only y or Y may follow it (options go "
       "before the text file's name)"},
      {{"-b", "NEWS", ""},            kError, nullptr, "", nullptr,
       "unexpected '' after the text file's name: only y or Y may follow it (options go before "
       "the text file's name)"},
      {{"-b", "NEWS", "\x1b]0;x\x07"}, kError, nullptr, "", nullptr,
       "unexpected $'\\e]0;x\\a' after the text file's name: only y or Y may follow it (options "
       "go before the text file's name)"},
      {{"-b", "NEWS", "Y", "-o", "X"}, kError, nullptr, "", nullptr,
       "unexpected '-o' after 'Y': nothing may follow it (options go before the text file's name)"},
      {{"-bo", "OUT", "-", "y", "--"}, kError, nullptr, "", nullptr,
       "unexpected '--' after 'y': nothing may follow it (options go before the text file's name)"},
      // Before the missing -o of standard input: the word is what is wrong.
      {{"-b", "-", "-o", "OUT"},      kError, nullptr, "", nullptr,
       "unexpected '-o' after the text file's name: only y or Y may follow it (options go before "
       "the text file's name)"},
      {{"--check", "NEWS", "-o", "X"}, kError, nullptr, "", nullptr,
       "unexpected '-o' after the text file's name: only y or Y may follow it (options go before "
       "the text file's name)"},
      {{"---"},                       kError, nullptr, "", nullptr, "unknown option '---'"},
      {{"--="},                       kError, nullptr, "", nullptr, "unknown option '--='"},
      // A word that is named is quoted for the shell.
      {{"--fo\x1b]0;x\x07"},          kError, nullptr, "", nullptr,
       "unknown option $'--fo\\e]0;x\\a'"},
      {{"--it's"},                    kError, nullptr, "", nullptr, "unknown option \"--it's\""},
      {{"-b\x9b"},                    kError, nullptr, "", nullptr, "unknown option $'-\\233'"},
      {{"-b\xC3\xA9", "NEWS"},        kError, nullptr, "", nullptr, "unknown option '-\xC3\xA9'"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The rows share the checks below, so a failure needs the words to tell which row it came
    // from.
    SCOPED_TRACE(Shown(c.words));
    const CommandLine line = Parse(c.words);
    EXPECT_EQ(line.action, c.action);
    // An unknown long option is named with its value, --foo=1, but a short one without its group,
    // so -bx gives '-x'. A two-byte UTF-8 character is named whole, while the lone byte 0x9B is
    // shown in octal as \233.
    EXPECT_EQ(line.error.View(), c.error);
    // The parser builds a refusal on a fresh CommandLine and drops what it had read, so only the
    // action and the sentence matter; the other fields of such a row are not looked at.
    if (c.action == kError) continue;
    EXPECT_EQ(line.hasSource, c.source != nullptr);
    // Needed because a string view must not be made from a null pointer.
    if (c.source != nullptr) {
      EXPECT_EQ(line.source, c.source);
    }
    // A plain run keeps whatever word follows the name: NEWS --help x leaves --help here and drops
    // x, where a batch run would refuse the line.
    EXPECT_EQ(line.flag, c.flag);
    EXPECT_EQ(line.hasOutput, c.output != nullptr);
    if (c.output != nullptr) {
      // The base is compared as typed: out/ keeps its slash here, and adding the text's name is
      // left to BulletinBaseOf.
      EXPECT_EQ(line.output, c.output);
    }
  }
}

// With a count of 0 the reader, which starts at word 1, is already past the end. It touches no
// element of argv, and the default line comes back: a plain run with no text file.
TEST(ParseCommandLine, NoArgumentsAtAll) {
  // Some callers start a program with an empty argument vector.
  const char* const argv[] = {nullptr};
  // Goes round Parse, which would put a program name in front and make the count 1.
  EXPECT_EQ(ParseCommandLine(0, argv).action, Action::kRun);
  EXPECT_FALSE(ParseCommandLine(0, argv).hasSource);
}

// A base that ends in a slash is a folder, as for cp: the bulletins go in it
// under the text file's own name; any other base is the bulletins' name as it
// stands, a folder of that name or not.
TEST(BulletinBaseOf, PutsTheBulletinsInAFolderUnderTheTextsOwnName) {
  // Hides the wider Case of the first table inside this test, where only the base is compared.
  struct Case {
    std::vector<const char*> words;
    const char* base;
  };
  // The closing slash decides: out replaces NEWS outright, while out/ with ../texts/NEWS drops the
  // text's folders and gives out/NEWS. Without -o the name keeps its path. In the row with - the
  // parsed source is empty, so the base has to bring the whole name.
  const Case cases[] = {
      {{"-b", "NEWS"}, "NEWS"},
      {{"-b", "../texts/NEWS"}, "../texts/NEWS"},
      {{"-b", "-o", "out", "NEWS"}, "out"},
      {{"-b", "-o", "out/", "NEWS"}, "out/NEWS"},
      {{"-b", "-o", "out/", "../texts/NEWS"}, "out/NEWS"},
      {{"-b", "-o", "/srv/board/", "/home/sysop/drafts/NEWS"}, "/srv/board/NEWS"},
      {{"-b", "-o", "out/NEWS", "-"}, "out/NEWS"},
      {{"--check", "-o", "out/", "NEWS"}, "out/NEWS"},
  };
  for (const Case& c : cases) {
    // The parsed line and the path are temporaries that live until the comparison is done, so the
    // view is still valid there.
    EXPECT_EQ(BulletinBaseOf(Parse(c.words)).View(), c.base) << Shown(c.words);
  }
}

#include "common/shell_quote.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace std::string_view_literals;

#define ESC "\x1b"
#define BEL "\x07"

struct Case {
  std::string_view in;
  std::string_view out;
};

TEST(QuotedName, Table) {
  const Case cases[] = {
      // Names the shell takes as they are stay bare, readable UTF-8 too.
      {"NEWS", "NEWS"},
      {"news/NEWS.ANS", "news/NEWS.ANS"},
      {"-NEWS", "-NEWS"},
      {"a%b+c,d.e@f]g_h", "a%b+c,d.e@f]g_h"},
      {"x~#{}", "x~#{}"},
      {"h\xC3\xA9llo", "h\xC3\xA9llo"},
      {"\xE2\x95\x94\xE2\x95\x90", "\xE2\x95\x94\xE2\x95\x90"},
      // Standard input or output.
      {"", "-"},
      // Blanks and the shell's own characters: single quotes, or double
      // quotes around a single quote alone.
      {"my news", "'my news'"},
      {"a:b", "'a:b'"},
      {"~x", "'~x'"},
      {"#x", "'#x'"},
      {"{", "'{'"},
      {"a*", "'a*'"},
      {"a\\b", "'a\\b'"},
      {"$HOME", "'$HOME'"},
      {"a;rm x", "'a;rm x'"},
      {"it's", "\"it's\""},
      {"it's news", "\"it's news\""},
      {"it's $5", "$'it\\'s $5'"},
      {"'\\", "$'\\'\\\\'"},
      // Controls and bytes that are no UTF-8: one $'...' word.
      {"NO" ESC "]0;PWNED" BEL, "$'NO\\e]0;PWNED\\a'"},
      {ESC "[2J", "$'\\e[2J'"},
      {BEL, "$'\\a'"},
      {"M" BEL "E\bW", "$'M\\aE\\bW'"},
      {"a\tb", "$'a\\tb'"},
      {"a\rb", "$'a\\rb'"},
      {"a\nb", "$'a\\nb'"},
      {"\v\f", "$'\\v\\f'"},
      {"\x01\x1f\x7f", "$'\\001\\037\\177'"},
      {"\0"
       "1"sv,
       "$'\\0001'"},
      {"\x9b"
       "6n",
       "$'\\2336n'"},
      {"\xff\xfe", "$'\\377\\376'"},
      {"\xC2\x9B"
       "c",
       "$'\\302\\233c'"},
      {"h\xC3\xA9" BEL, "$'h\xC3\xA9\\a'"},
      {"h\xC3", "$'h\\303'"},
      {"\xC0\xAF", "$'\\300\\257'"},
      {"\xED\xA0\x80", "$'\\355\\240\\200'"},
      {"it's" ESC, "$'it\\'s\\e'"},
      {"a\\b" ESC, "$'a\\\\b\\e'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedName(c.in).View(), c.out) << testing::PrintToString(std::string(c.in));
  }
}

TEST(QuotedWord, AlwaysQuoted) {
  const Case cases[] = {
      {"--foo", "'--foo'"},
      {"", "''"},
      {"a:b", "'a:b'"},
      {"it's", "\"it's\""},
      {"-o" ESC "]0;x" BEL, "$'-o\\e]0;x\\a'"},
      {"\xff", "$'\\377'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedWord(c.in).View(), c.out) << testing::PrintToString(std::string(c.in));
  }
}

TEST(QuotedSentence, EscapesOnlyWhatNeedsThem) {
  const Case cases[] = {
      {"Line 2 (frame colour): \"16\" is not a number from 0 to 15",
       "Line 2 (frame colour): \"16\" is not a number from 0 to 15"},
      {"it is the text file my news itself", "it is the text file my news itself"},
      {"\"h\xC3\xA9\" is not a number", "\"h\xC3\xA9\" is not a number"},
      // Within double quotes: closed around the escapes, and left out where
      // they would hold nothing.
      {"Line 1 (background colour): \"5" ESC "\" has \"" ESC "\" after the number",
       "Line 1 (background colour): \"5\"$'\\e' has $'\\e' after the number"},
      {"\"\t5\" has a tab before the number", "$'\\t'\"5\" has a tab before the number"},
      {"\"a" BEL "b\"", "\"a\"$'\\a'\"b\""},
      {"\"\xff\xfe\"", "$'\\377\\376'"},
      // Outside them, as they stand.
      {"it is the text file NO" ESC "]0;X" BEL " itself",
       "it is the text file NO$'\\e']0;X$'\\a' itself"},
      {"\x9b"
       "2J",
       "$'\\233'2J"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuotedSentence(c.in).View(), c.out) << testing::PrintToString(std::string(c.in));
  }
}

// What a quoted text must never hold: a control, a C1 control in UTF-8, or a
// byte that is no UTF-8.
TEST(Quoting, NothingThatActsOnATerminalComesOut) {
  std::vector<std::string> inputs;
  for (int a = 0; a < 256; ++a) {
    inputs.emplace_back(1, static_cast<char>(a));
    inputs.push_back("x" + std::string(1, static_cast<char>(a)) + "\xC2\x9B\"");
  }
  inputs.emplace_back(255, '\x1b');
  for (const std::string& in : inputs) {
    EXPECT_FALSE(NeedsEscapes(QuotedName(in).View())) << testing::PrintToString(in);
    for (const MessageText& out : {QuotedWord(in), QuotedSentence(in)}) {
      EXPECT_FALSE(NeedsEscapes(out.View())) << testing::PrintToString(in);
    }
  }
  // A whole path is quoted, four bytes each, and the quote is closed; what
  // runs past the longest path the system takes is left out.
  std::string escapes;
  for (std::size_t i = 0; i < FilePath::kCapacity; ++i) escapes += "\\001";
  EXPECT_EQ(QuotedName(std::string(FilePath::kCapacity, '\x01')).View(), "$'" + escapes + "'");
  EXPECT_EQ(QuotedName(std::string(FilePath::kCapacity + 10, '\x01')).View(), "$'" + escapes + "'");
}

// The shell reads each quoted name back as the name itself: every single
// byte but NUL, which no shell word can hold, and the table's hostile names.
TEST(QuotedName, ShellReadsItBack) {
  std::vector<std::string> names;
  for (int a = 1; a < 256; ++a) names.emplace_back(1, static_cast<char>(a));
  for (const char* name : {"NO" ESC "]0;PWNED" BEL, "it's $5", "'\\", "a\\b" ESC, "my news", "it's",
                           "\xC2\x9B"
                           "c",
                           "~x", "{", "a:b"}) {
    names.emplace_back(name);
  }
  std::string script = "printf '%s\\0'";
  for (const std::string& name : names) script += " " + std::string(QuotedName(name).View());
  const std::string command = "bash -c \"$QUOTED\"";
  setenv("QUOTED", script.c_str(), 1);
  FILE* shell = popen(command.c_str(), "r");
  if (shell == nullptr) GTEST_SKIP() << "no shell to run";
  std::string read;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, shell)) > 0) read.append(buffer, got);
  if (pclose(shell) == 127 << 8) GTEST_SKIP() << "no bash";
  std::vector<std::string> back;
  for (std::size_t at = 0; at < read.size();) {
    const std::size_t end = read.find('\0', at);
    back.push_back(read.substr(at, end - at));
    at = end + 1;
  }
  EXPECT_EQ(back, names);
}

}  // namespace

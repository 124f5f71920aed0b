/*
 * Checks the version, help and usage texts through the functions that build them, not those that
 * print and exit, which would end the test process. What depends on the build is tested by its
 * shape, not by its value.
 */
#include "runcontrol/usage.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

TEST(VersionText, NamesTheProgramAndItsBuild) {
  // A name other than the usual one shows that the text uses its argument.
  const std::string version(VersionText("quillpost286").View());
  EXPECT_TRUE(version.starts_with("quillpost286 1.1\nBuilt with ")) << version;
  // Two lines: the version, then compiler, target and C library.
  EXPECT_EQ(std::count(version.begin(), version.end(), '\n'), 2) << version;
  EXPECT_NE(version.find(" for "), std::string::npos) << version;
  EXPECT_NE(version.find(", "), std::string::npos) << version;
}

TEST(HelpText, CoversBothWaysTheOptionsAndTheFiles) {
  const std::string help(HelpText("quillpost").View());
  EXPECT_TRUE(help.starts_with("Usage: quillpost [--] [TEXTFILE [y]]\n")) << help;
  for (const char* part : {"quillpost -b|--batch [-o BASE] [--] TEXTFILE [y]", "--check", "--help",
                           "--version", "-o, --output BASE", "QUILL.CFG", "man quillpost\n"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // Standard terminal width, for help read in a terminal.
  std::size_t start = 0;
  // Measures from `start` up to each line end, so an empty line counts as 0 and the line end
  // itself is not counted.
  for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  }
}

TEST(UsageLine, IsOneLine) {
  EXPECT_EQ(UsageLine("quillpost").View(),
            "Usage: quillpost [-b|--check] [-o BASE] [--] [TEXTFILE [y]] | --help | --version\n");
}

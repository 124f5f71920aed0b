// A bulletin this program wrote, given to it again as the text, must come
// through byte for byte: its frame characters and codes are code page 437
// that no rule of the reader (UTF-8, line ends, tabs) may touch. The text is
// that of tests/e2e/golden/round_trip, bulletins of each frame style and
// each kind of file, and the three files it must make are laid out there by
// make_golden.py, apart from the composer.

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/text_file.h"
#include "composer/body_lines.h"
#include "composer/closing_block.h"
#include "composer/header_block.h"
#include "config/parse_settings.h"
#include "config/settings.h"
#include "runcontrol/settings_file.h"
#include "testing/memory_file.h"

namespace {

const std::string kGolden = [] {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/src/")) + "/tests/e2e/golden/round_trip/";
}();

std::string GoldenBytes(const std::string& name) {
  const int descriptor = open((kGolden + name).c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(descriptor, 0) << "no golden file " << kGolden + name;
  if (descriptor < 0) return "";
  std::string bytes = FileBytes(descriptor);
  close(descriptor);
  return bytes;
}

// The first line, counted from 1, where `actual` parts from `expected`.
std::string FirstDifference(std::string_view expected, std::string_view actual) {
  const auto parting =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  const std::string_view before = expected.substr(0, parting.first - expected.begin());
  return "line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
}

}  // namespace

TEST(BulletinRoundTrip, OwnBulletinsAsTheTextMakeTheGoldenFiles) {
  static TextFile file;
  ASSERT_FALSE(OpenTextFile(file, FilePath(kGolden + "QUILL.CFG")).has_value());
  static SettingsLines lines;
  ReadSettingsLines(file, lines);
  close(file.descriptor);
  std::optional<Settings> settings = ParseSettings(lines);
  ASSERT_TRUE(settings);
  const FrameStyle& frame = RunFrameStyle(*settings);

  // The sinks' buffers are too large for the stack.
  const auto sinks = std::make_unique<MemorySinks>();
  ASSERT_FALSE(OpenTextFile(file, FilePath(kGolden + "AGAIN")).has_value());
  // The golden files' date and time.
  for (const BulletinLine& line :
       ComposeHeader(*settings, frame, Text("03-05-1995"), Text("09:04:12"))) {
    sinks->lineSink.Emit(line);
  }
  WriteBodyLines(sinks->lineSink, file, *settings, frame);
  WriteClosingBlock(sinks->lineSink, *settings, frame, true);
  close(file.descriptor);

  const struct {
    MemorySinks::Sink sink;
    const char* golden;
  } files[] = {
      {MemorySinks::kColour, "expected/AGAIN.ANS"},
      {MemorySinks::kMono, "expected/AGAIN.MON"},
      {MemorySinks::kPlain, "expected/AGAIN.ASC"},
  };
  for (const auto& f : files) {
    const std::string expected = GoldenBytes(f.golden);
    const std::string made = sinks->Bytes(f.sink);
    EXPECT_TRUE(made == expected) << f.golden << " differs at " << FirstDifference(expected, made);
  }
}

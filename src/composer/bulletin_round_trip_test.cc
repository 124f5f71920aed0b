// A bulletin this program wrote, given to it again as the text, must come
// through byte for byte: its frame characters and codes are code page 437
// that no rule of the reader (UTF-8, line ends, tabs) may touch.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <sys/mman.h>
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

const std::string kExampleBoard = [] {
  const std::string here = __FILE__;
  return here.substr(0, here.rfind("/src/")) + "/examples/board/";
}();

// Runs `write` into in-memory sinks and gives what each file received, in
// the order plain, mono, colour.
template <typename Write>
std::array<std::string, 3> Bulletins(Write write) {
  // The sinks' buffers are too large for the stack.
  const auto sinks = std::make_unique<MemorySinks>();
  write(sinks->lineSink);
  return {sinks->Bytes(MemorySinks::kPlain), sinks->Bytes(MemorySinks::kMono),
          sinks->Bytes(MemorySinks::kColour)};
}

std::vector<std::string> CrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

}  // namespace

TEST(BulletinRoundTrip, EveryBulletinOfTheExampleBoardReadsBackByteForByte) {
  static TextFile file;
  ASSERT_TRUE(OpenTextFile(file, Text(kExampleBoard + "QUILL.CFG")));
  static SettingsLines lines;
  ReadSettingsLines(file, lines);
  close(file.descriptor);
  std::optional<Settings> settings = ParseSettings(lines);
  ASSERT_TRUE(settings);

  for (std::uint8_t style = 1; style <= 4; ++style) {
    settings->FrameStyleNumber = style;
    const FrameStyle& frame = RunFrameStyle(*settings);
    const std::array<std::string, 3> made = Bulletins([&](LineSink out) {
      ASSERT_TRUE(OpenTextFile(file, Text(kExampleBoard + "NEWS")));
      WriteHeader(out, *settings, frame);
      WriteBodyLines(out, file, *settings, frame);
      WriteClosingBlock(out, *settings, frame, true);
      close(file.descriptor);
    });
    const char* kNames[] = {"plain", "mono", "colour"};
    for (int kind = 0; kind < 3; ++kind) {
      const std::string& bulletin = made[static_cast<std::size_t>(kind)];
      // Each line of the bulletin as the body line that frames it unchanged.
      std::string expected;
      for (const std::string& line : CrLfLines(bulletin)) {
        expected += std::string(FrameBodyLine(Text(line), *settings, frame).PlainLine.View());
        expected += "\r\n";
      }
      const std::array<std::string, 3> again = Bulletins([&](LineSink out) {
        const int descriptor = MemoryFile(bulletin);
        AttachTextFile(file, descriptor, Text("bulletin"));
        WriteBodyLines(out, file, *settings, frame);
        close(descriptor);
      });
      EXPECT_TRUE(again[0] == expected) << kNames[kind] << " bulletin, style " << int{style};
    }
  }
}

// ParseSettings over arbitrary QUILL.CFG bytes. It must decide from the
// eleven lines alone: a second reader over the same bytes gives the lines
// (the numbers and suffixes as bytes, the last three decoded), and the
// settings are accepted exactly when the five numeric ones parse and lie in
// their ranges and no suffix has a ".." part; an accepted file's fields are
// those lines, each suffix whole (marked too long when its line was cut).

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include <unistd.h>

#include "common/text.h"
#include "common/text_file.h"
#include "common/utf8_text.h"
#include "config/parse_number.h"
#include "config/parse_settings.h"
#include "fuzz/fuzz_support.h"
#include "testing/config_bytes.h"
#include "testing/memory_file.h"

namespace {

struct NumericLine {
  int index;  // 0-based line number
  int highest;
};
constexpr NumericLine kNumericLines[] = {{0, 7}, {1, 15}, {2, 15}, {3, 15}, {7, 4}};

// Static: the reader's buffer is 64 KiB.
TextFile lineFile;
RawLine rawLines[8];

bool IsSuffixLine(int index) { return index >= 4 && index <= 6; }

// A part ".." between the slashes of `suffix`, or all of it.
bool HasParentPart(std::string_view suffix) {
  std::size_t start = 0;
  for (std::size_t at = 0; at <= suffix.size(); ++at) {
    if (at == suffix.size() || suffix[at] == '/') {
      if (suffix.substr(start, at - start) == "..") return true;
      start = at + 1;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  SettingsFault fault;
  const std::optional<Settings> settings =
      ParseSettings(SettingsLinesOf(Bytes(data, size)), &fault);

  const int lineDescriptor = MemoryFile(Bytes(data, size));
  AttachTextFile(lineFile, lineDescriptor, "QUILL.CFG");
  Text lines[11];
  for (int i = 0; i < 11; ++i) {
    if (i < 8) {
      ReadRawLine(lineFile, rawLines[i]);
      lines[i] = Text(rawLines[i].View());
    } else {
      lines[i] = ReadDecodedLine(lineFile);
    }
  }

  bool valid = true;
  for (int i = 0; i < 8 && valid; ++i) {
    if (IsSuffixLine(i)) {
      valid = !HasParentPart(rawLines[i].View());
    } else {
      int highest = 0;
      for (const NumericLine& numeric : kNumericLines) {
        if (numeric.index == i) highest = numeric.highest;
      }
      const std::optional<std::int32_t> value = ParseNumber(lines[i]);
      valid = value && *value >= 0 && *value <= highest;
    }
    if (!valid) {
      Require(fault.line == i + 1 && !fault.reason.Empty(),
              "a refusal names the first line that fails, a number or a suffix");
    }
  }
  Require(settings.has_value() == valid,
          "settings are accepted exactly when every number is in its range");

  if (settings) {
    Require(settings->BackgroundColour <= 7, "BackgroundColour in 0..7");
    Require(settings->FrameColour <= 15 && settings->TextColour <= 15 &&
                settings->HighlightColour <= 15,
            "foreground colours in 0..15");
    Require(settings->FrameStyleNumber <= 4, "FrameStyleNumber in 0..4");
    const std::uint8_t numbers[] = {settings->BackgroundColour, settings->FrameColour,
                                    settings->TextColour, settings->HighlightColour,
                                    settings->FrameStyleNumber};
    for (std::size_t i = 0; i < std::size(kNumericLines); ++i) {
      Require(numbers[i] == *ParseNumber(lines[kNumericLines[i].index]),
              "each number is its line's value");
    }
    const FilePath* const suffixes[] = {&settings->ColourSuffix, &settings->MonoSuffix,
                                        &settings->PlainSuffix};
    for (int i = 0; i < 3; ++i) {
      const RawLine& raw = rawLines[4 + i];
      Require(suffixes[i]->View() == raw.View() && suffixes[i]->tooLong == raw.cut,
              "the suffixes are lines 5 to 7 as read, whole");
    }
    Require(settings->BoardName == lines[8] && settings->SysopName == lines[9] &&
                settings->PauseLine == lines[10],
            "the names and the pause line are lines 9 to 11 as read");
  }
  close(lineDescriptor);
  return 0;
}

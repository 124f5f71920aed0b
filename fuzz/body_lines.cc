// WriteBodyLines as a run makes it, with every line of printable ASCII taken
// from the reader's buffer and framed in its pieces, against the slow way
// for every line: ReadRawLine, DecodeTextLine, ExpandTabs and the composed
// forms of FrameBodyLine. For any text, any read size and any settings:
// - each of the three bulletins gets exactly the bytes of the composed forms;
// - the console echo of each line framed in its pieces, its frame rendered
//   once and copied from then on, is the echo of the composed colour form
//   from the same state, and leaves the cursor where that does.
//
// Input: the read size (as in the text_file target), the settings, whether
// the text leans to printable ASCII, then the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include "bulletins/output_set.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/utf8_text.h"
#include "composer/body_lines.h"
#include "config/settings.h"
#include "console/console.h"
#include "console/console_echo.h"
#include "console/terminal.h"
#include "fuzz/fuzz_support.h"
#include "testing/boards.h"
#include "testing/memory_file.h"

namespace {

// Bytes that a text leaning to printable ASCII still holds now and then: line
// ends, the tab, Ctrl-Z, ESC and a sequence's bytes, UTF-8 and code page 437,
// DEL, the full block, the frame's bars, NUL.
constexpr char kSpecial[] = {'\r',   '\n',   '\t',   '\x1A', '\x1B', '[',  'm',  '\xC3', '\xA9',
                             '\x82', '\x7F', '\xDB', '\xBA', '\xB3', '\0', '\r', '\n'};

std::string LeanToPrintable(std::string bytes) {
  for (char& c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    c = byte >= 0xF0 ? kSpecial[(byte - 0xF0) % sizeof kSpecial]
                     : static_cast<char>(0x20 + byte % 0x5F);
  }
  return bytes;
}

// What the run's sink was handed: the lines in order, and the echo of each
// one framed in its pieces (a composed line's echo is the echo's own slow
// way, RenderEcho itself).
struct Received {
  OutputSet* out;
  std::vector<bool> framed;
  std::vector<std::string> echoes;
  std::vector<ScreenState> screens;
};

void Emit(void* context, const BulletinLine& line) {
  auto& received = *static_cast<Received*>(context);
  EmitLine(*received.out, line);
  received.framed.push_back(false);
  received.echoes.emplace_back();
  received.screens.push_back(LiveScreen());
}

void EmitFramed(void* context, const FramedLine& line) {
  auto& received = *static_cast<Received*>(context);
  // The echo's bytes of this line alone wait in the gathering: with no
  // terminal open, what was gathered before is dropped here.
  FlushConsoleEcho();
  EmitFramedLine(*received.out, line);
  received.framed.push_back(true);
  received.echoes.emplace_back(GatheringRoom(0).View());
  received.screens.push_back(LiveScreen());
}

// Static: the buffers are far too large for the fuzzer's stack.
MemorySinks sinks;
TextFile source;
TextFile model;
RawLine raw;

void Restart(BulletinFile& file) {
  file.used = 0;
  Require(ftruncate(file.descriptor, 0) == 0 && lseek(file.descriptor, 0, SEEK_SET) == 0,
          "a memory file starts afresh");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::uint8_t readChoice = input.ConsumeIntegral<std::uint8_t>();
  const std::size_t readSize = readChoice == 0xFF ? TextFile::kBufferSize : readChoice + 1u;
  Settings settings = StandardBoard();
  settings.BackgroundColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 7);
  settings.FrameColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  settings.TextColour = input.ConsumeIntegralInRange<std::uint8_t>(0, 15);
  settings.FrameStyleNumber = input.ConsumeIntegralInRange<std::uint8_t>(1, 4);
  const FrameStyle& style = RunFrameStyle(settings);
  const bool lean = input.ConsumeBool();
  std::string text = input.ConsumeRemainingBytesAsString();
  if (lean) text = LeanToPrintable(std::move(text));

  for (BulletinFile* file : {&sinks.out.PlainFile, &sinks.out.MonoFile, &sinks.out.ColourFile}) {
    Restart(*file);
  }
  LiveScreen() = ScreenState();
  OpenConsoleEcho();
  const int descriptor = MemoryFile(text);
  AttachTextFile(source, descriptor, "fuzz");
  source.readSize = readSize;
  Received received{&sinks.out, {}, {}, {}};
  WriteBodyLines({Emit, EmitFramed, &received}, source, settings, style);
  CloseConsoleEcho();

  // The slow way, line by line, and the echo of each composed colour form.
  const int modelDescriptor = MemoryFile(text);
  AttachTextFile(model, modelDescriptor, "model");
  std::string plain;
  std::string colour;
  EchoState echo;
  ScreenState screen;
  std::size_t line = 0;
  for (; !AtTextEnd(model); ++line) {
    ReadRawLine(model, raw);
    const Text decoded = DecodeTextLine(raw.View(), raw.cut);
    const BodyLine forms = FrameBodyLine(ExpandTabs(decoded), settings, style);
    plain += std::string(forms.PlainLine.View()) + "\r\n";
    colour += std::string(forms.ColourLine.View()) + "\r\n";
    ScreenBytes expected;
    RenderEcho(echo, screen, forms.ColourLine.View(), expected);
    EndEchoLine(echo, screen, expected);
    Require(line < received.framed.size(), "the sink gets every line");
    if (received.framed[line]) {
      Require(received.echoes[line] == expected.View(),
              "a framed line's echo is its composed colour form's");
    }
    Require(received.screens[line].column == screen.column &&
                received.screens[line].row == screen.row &&
                received.screens[line].pen == screen.pen,
            "the echo leaves the cursor and the pen where the composed form's does");
  }
  Require(line == received.framed.size(), "the sink gets no other line");
  Require(sinks.Bytes(MemorySinks::kPlain) == plain, "the plain bulletin is the composed one");
  Require(sinks.Bytes(MemorySinks::kMono) == plain, "the mono body is the plain one");
  Require(sinks.Bytes(MemorySinks::kColour) == colour, "the colour bulletin is the composed one");
  close(descriptor);
  close(modelDescriptor);
  return 0;
}

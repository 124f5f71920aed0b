#include "program_screens.h"

#include <fstream>
#include <iterator>
#include <string>

#include "console/title_screen.h"

namespace xterm {

namespace {

constexpr std::string_view kPrompt = "\"$\" to continue";

}  // namespace

PcScreen Title() { return PcScreen::FromImage(TitleScreen.data()); }

PcScreen TitleWithPrompt() {
  PcScreen screen = Title();
  screen.Put(25, 1, std::string(static_cast<std::size_t>(CentredColumn(kPrompt) - 1), ' '), 0x1F);
  screen.Put(25, CentredColumn(kPrompt), kPrompt, 0x1F);
  return screen;
}

// The bulletin is written through a buffer larger than the example's whole
// bulletin, so the file stays empty until it is closed; and a larger one,
// flushed in part, would hardly end on a line end at the very moment the
// screen showed that much and no more.
std::optional<PcScreen> EchoOf(const std::filesystem::path& colourBulletin) {
  std::ifstream in(colourBulletin, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 2 || bytes.substr(bytes.size() - 2) != "\r\n") return std::nullopt;
  return RenderAnsi(bytes + "\x1b[0;40;1;37m\r\n", PcScreen::Blank(0x1F));
}

PcScreen FinishScreen(std::string_view bulletinBase) {
  PcScreen screen = PcScreen::Blank(0x1F);
  const std::string made = std::string(bulletinBase) + " Files made!";
  int row = 10;
  for (std::string_view line : {std::string_view(made), std::string_view("Thank you for using"),
                                std::string_view("Quillpost v1.1")}) {
    screen.Put(row++, CentredColumn(line), line, 0x1F);
  }
  return screen;
}

}  // namespace xterm

/*
 * Builds the expected 80 x 25 grid of characters and attributes from a raw text image or from ANSI
 * bytes. RenderAnsi passes over the bytes once, holding a cursor, a pen attribute and its own copy
 * of the grid: escapes change the pen or clear the grid, and printable bytes are stored with the
 * pen of that moment. Input outside the supported set throws, so it cannot quietly yield a wrong
 * expectation.
 */
#include "pc_screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace xterm {

namespace {

// SGR's colour order (black, red, green, yellow, ...) as PC colour numbers.
// clang-format off
constexpr std::uint8_t kPcColourOfSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// clang-format on

}  // namespace

PcScreen PcScreen::Blank(std::uint8_t attribute) {
  PcScreen screen;
  screen.cells.fill(PcCell{0x20, attribute});
  return screen;
}

PcScreen PcScreen::FromImage(const std::uint8_t* image) {
  PcScreen screen;
  for (std::size_t at = 0; at < screen.cells.size(); ++at) {
    // The character byte comes before its attribute: row 2, column 1 is cell 80, read from bytes
    // 160 and 161.
    screen.cells[at] = PcCell{image[2 * at], image[2 * at + 1]};
  }
  return screen;
}

void PcScreen::Put(int row, int column, std::string_view text, std::uint8_t attribute) {
  for (char c : text) At(row, column++) = PcCell{static_cast<std::uint8_t>(c), attribute};
}

int CentredColumn(std::string_view text) {
  // A text of 15 characters starts at 40 - 7 + 1 = 34; the lower bound of 1 serves texts longer
  // than 81.
  return std::max(1, 40 - static_cast<int>(text.size() / 2) + 1);
}

PcScreen RenderAnsi(std::string_view bytes, PcScreen screen) {
  int row = 1;
  int column = 1;
  std::uint8_t pen = 0x07;
  auto lineFeed = [&] {
    if (row < 25) {
      ++row;
      return;
    }
    // Rows 2 to 25 move up one and the cursor stays on row 25, whose new blanks take the pen's
    // background.
    std::copy(screen.cells.begin() + 80, screen.cells.end(), screen.cells.begin());
    for (int c = 1; c <= 80; ++c) screen.At(25, c) = PcCell{0x20, pen};
  };
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(bytes[at]);
    if (byte == 0x1B) {
      const std::size_t end = bytes.find_first_of("mJ", at);
      if (at + 1 >= bytes.size() || bytes[at + 1] != '[' || end == std::string_view::npos) {
        throw std::runtime_error("an escape other than CSI at byte " + std::to_string(at));
      }
      const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
      if (bytes[end] == 'J') {
        if (parameters != "2") throw std::runtime_error("ED other than 2");
        screen = PcScreen::Blank(pen);
        row = column = 1;
      } else {
        std::size_t from = 0;
        // The test includes the end so that an empty parameter list still runs once and resets the
        // pen, as 0 does.
        while (from <= parameters.size()) {
          const std::size_t to = std::min(parameters.find(';', from), parameters.size());
          const std::string number(parameters.substr(from, to - from));
          const int value = number.empty() ? 0 : std::stoi(number);
          if (value == 0) {
            pen = 0x07;
          } else if (value == 1) {
            pen = static_cast<std::uint8_t>(pen | 0x08);
          } else if (value == 5) {
            pen = static_cast<std::uint8_t>(pen | 0x80);
          } else if (value >= 30 && value <= 37) {
            pen = static_cast<std::uint8_t>((pen & 0xF8) | kPcColourOfSgr[value - 30]);
          } else if (value >= 40 && value <= 47) {
            // Bits 4-6 are replaced and blink, brightness and foreground stay: 44 turns 0x07 into
            // 0x17.
            pen = static_cast<std::uint8_t>((pen & 0x8F) | (kPcColourOfSgr[value - 40] << 4));
          } else {
            throw std::runtime_error("SGR " + std::to_string(value));
          }
          from = to + 1;
        }
      }
      at = end;
    } else if (byte == '\r') {
      column = 1;
    } else if (byte == '\n') {
      lineFeed();
    } else if (byte < 0x20 || byte == 0x7F) {
      throw std::runtime_error("control byte " + std::to_string(byte));
    } else {
      screen.At(row, column) = PcCell{byte, pen};
      // The wrap is immediate, so 80 characters followed by CR LF move down two rows.
      if (++column > 80) {
        column = 1;
        lineFeed();
      }
    }
  }
  return screen;
}

}  // namespace xterm

/*
 * Feeds a program's terminal output to libvterm and reports the resulting picture: cells, text,
 * cursor and pen, with rows and columns counted from 1 and colours as PC palette numbers. Bytes
 * enter through Feed, which updates the libvterm state that the queries read; cursor visibility,
 * bells and the terminal's own answers come back through callbacks while Feed runs. PenChanges and
 * CursorBeforeRestore replay a recorded log on a fresh screen, so they need the size the log was
 * made with.
 */
#include "terminal_screen.h"

#include <array>
#include <sstream>

#include <vterm.h>

namespace e2e {
namespace {

// Terminal colour indices follow the ANSI order (black, red, green, yellow,
// blue, magenta, cyan, white); the PC palette swaps red with blue and yellow
// (brown) with cyan.
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits choose the hue and bit 8 carries brightness over: index 9, bright red,
// becomes 4 + 8 = 12. Indices above 15 count as kOtherColour without a look at their RGB value.
int PcFromIndex(int index) {
  if (index < 0 || index > 15) return kOtherColour;
  return kAnsiToPc[static_cast<std::size_t>(index & 7)] + (index & 8);
}

// A program may name a palette colour by its RGB value; that still counts as
// the palette colour.
int PcColour(const VTermState* state, VTermColor colour, bool foreground) {
  // Tested first because a default colour also carries an ordinary colour value, which the checks
  // below would take for a palette entry.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcFromIndex(colour.indexed.idx);
  // The lowest index wins when two palette entries share an RGB value.
  for (int index = 0; index < 16; ++index) {
    VTermColor entry;
    vterm_state_get_palette_color(state, index, &entry);
    vterm_state_convert_color_to_rgb(state, &entry);
    if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
        entry.rgb.blue == colour.rgb.blue) {
      return PcFromIndex(index);
    }
  }
  return kOtherColour;
}

// Bold lifts only the dark colours 0 to 7, so 4 becomes 12, while 12 and the values outside the
// palette stay as they are.
int BrightWhenBold(int colour, bool bold) {
  return bold && colour >= 0 && colour < 8 ? colour + 8 : colour;
}

// Each byte after the first carries six bits. U+2588 takes the three-byte branch and gives E2 96
// 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// libvterm takes plain function pointers, so these are static and get their screen back from the
// `user` pointer registered in the constructor.
struct ScreenCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<TerminalScreen*>(user)->cursorVisible_ = value->boolean != 0;
    }
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<TerminalScreen*>(user)->bells_;
    return 1;
  }
  // Carries what the terminal itself answers, such as a cursor position report. Without a handler,
  // as in the replays below, the answer is dropped.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->reply_) self->reply_(std::string_view(bytes, length));
  }
};

namespace {
// The slots are positional, so the two handlers must keep their places. libvterm holds on to the
// pointer, so the table must outlive every screen.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, &ScreenCallbacks::SetTermProp, &ScreenCallbacks::Bell,
    nullptr, nullptr, nullptr};
}  // namespace

int Cell::ShownForeground() const { return BrightWhenBold(foreground, bold); }
int Pen::ShownForeground() const { return BrightWhenBold(foreground, bold); }

// libvterm keeps `this` for its callbacks, so the object must stay at its address. The callbacks
// are set before the reset, which the screen needs before its first use, so that properties set by
// the reset are reported too.
TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &ScreenCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

// This also frees the screen and state layers, which belong to the terminal.
TerminalScreen::~TerminalScreen() { vterm_free(vterm_); }

// The parser keeps unfinished sequences between calls, so a chunk may end in the middle of an
// escape sequence or a UTF-8 character.
void TerminalScreen::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalScreen::OnReply(std::function<void(std::string_view)> reply) {
  reply_ = std::move(reply);
}

// A position outside the screen gives a default Cell instead of an error.
Cell TerminalScreen::At(int row, int column) const {
  Cell cell;
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return cell;
  VTermScreenCell raw;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  // A wide character's second cell holds the marker 0xFFFFFFFF.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0 && raw.chars[i] != 0xFFFFFFFFu;
       ++i) {
    cell.characters += static_cast<char32_t>(raw.chars[i]);
  }
  const VTermState* state = vterm_obtain_state(vterm_);
  cell.foreground = PcColour(state, raw.fg, true);
  cell.background = PcColour(state, raw.bg, false);
  cell.bold = raw.attrs.bold != 0;
  cell.blink = raw.attrs.blink != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

// Both ends are included. Every cell without characters becomes a blank, so a wide character is
// followed by one.
std::string TerminalScreen::Text(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= to; ++column) {
    Cell cell = At(row, column);
    if (cell.characters.empty()) {
      text += ' ';
    } else {
      for (char32_t c : cell.characters) AppendUtf8(text, c);
    }
  }
  return text;
}

std::string TerminalScreen::RowText(int row) const { return Text(row, 1, columns_); }

// Rows are searched one by one, so text that wraps onto the next row is not found.
bool TerminalScreen::Contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

int TerminalScreen::CursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int TerminalScreen::CursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

// The pen is what the next character will be written with, whatever the cells already show.
// `value` is reused, so each attribute must be copied out before the next query.
Pen TerminalScreen::CurrentPen() const {
  const VTermState* state = vterm_obtain_state(vterm_);
  VTermValue value;
  Pen pen;
  vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
  pen.foreground = PcColour(state, value.color, true);
  vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
  pen.background = PcColour(state, value.color, false);
  vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
  pen.bold = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
  pen.blink = value.boolean != 0;
  vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
  pen.reverse = value.boolean != 0;
  return pen;
}

std::string TerminalScreen::Dump() const {
  std::ostringstream out;
  out << "cursor row " << CursorRow() << " column " << CursorColumn()
      << (cursorVisible_ ? " (visible)" : " (hidden)") << "\n";
  for (int row = 1; row <= rows_; ++row) {
    out << (row < 10 ? " " : "") << row << "|" << RowText(row) << "|\n";
  }
  return out.str();
}

std::vector<PenChange> PenChanges(std::string_view log, int rows, int columns) {
  TerminalScreen replay(rows, columns);
  std::vector<PenChange> changes;
  Pen last;
  // Feeding single bytes ties each change to the byte that completed its sequence: for ESC [ 1 m
  // at the start of the log, bold is recorded at offset 3.
  for (std::size_t offset = 0; offset < log.size(); ++offset) {
    replay.Feed(log.substr(offset, 1));
    Pen pen = replay.CurrentPen();
    if (pen != last) {
      changes.push_back({offset, pen});
      last = pen;
    }
  }
  return changes;
}

namespace {

// ESC [ parameters, then m (rendition), h or l (modes such as the cursor's
// visibility, ?25) or q (cursor shape, after a blank): none moves the cursor.
bool IsModeReset(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1b' || sequence[1] != '[') return false;
  const char final = sequence.back();
  if (final != 'm' && final != 'h' && final != 'l' && final != 'q') return false;
  // This also rejects sequences with text behind them: in ESC [0mHim the last byte is m, but the m
  // and H in between are no parameters.
  for (char c : sequence.substr(2, sequence.size() - 3)) {
    if ((c < '0' || c > '9') && c != ';' && c != '?' && c != ' ') return false;
  }
  return true;
}

}  // namespace

// Strips line ends and mode sequences from the tail, in whatever order they come, until something
// else is last. "A", ESC [0m, ESC [?25h, CR, LF shrinks to "A", which leaves the cursor at row 1,
// column 2.
CursorPosition CursorBeforeRestore(std::string_view log, int rows, int columns) {
  std::string_view kept = log;
  for (;;) {
    if (!kept.empty() && (kept.back() == '\r' || kept.back() == '\n')) {
      kept.remove_suffix(1);
      continue;
    }
    const std::size_t escape = kept.rfind('\x1b');
    if (escape != std::string_view::npos && IsModeReset(kept.substr(escape))) {
      kept = kept.substr(0, escape);
      continue;
    }
    break;
  }
  TerminalScreen replay(rows, columns);
  replay.Feed(kept);
  return {replay.CursorRow(), replay.CursorColumn()};
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped as well, as \x5C, so that a literal "\x" in the input cannot be
    // mistaken for an escape.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace e2e

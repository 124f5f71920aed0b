/*
 * Turns the bytes a program writes to a terminal into a screen that tests can question. Feed sends
 * each chunk down two paths: Track and Control pick out the cursor shape, scroll region and bell
 * settings into controls_, while libvterm keeps the cells, cursor and pen. Queries such as At,
 * Text and CurrentPen read libvterm's state afresh, so they show all that has been fed so far.
 * Rows and columns count from 1 here and from 0 in libvterm. The free functions near the end
 * replay a recorded log on a fresh screen.
 */
#include "terminal_screen.h"

#include <array>
#include <sstream>
#include <string_view>

#include <vterm.h>

#include "testing/strings.h"

namespace e2e {
namespace {

// Terminal colour indices follow the ANSI order (black, red, green, yellow,
// blue, magenta, cyan, white); the PC palette swaps red with blue and yellow
// (brown) with cyan.
constexpr std::array<int, 8> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits choose the hue and bit 3 the brightness: ANSI 9, bright red, gives
// kAnsiToPc[1] + 8 = 12.
int PcFromIndex(int index) {
  if (index < 0 || index > 15) return kOtherColour;
  return kAnsiToPc[static_cast<std::size_t>(index & 7)] + (index & 8);
}

// A program may name a palette colour by its RGB value; that still counts as
// the palette colour.
int PcColour(const VTermState* state, VTermColor colour, bool foreground) {
  // Asked first, because a default colour also carries an ordinary colour value, which the tests
  // below would otherwise take for a chosen one.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColour;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) return PcFromIndex(colour.indexed.idx);
  // The colour is an RGB value from here on, so each palette entry is converted before comparing;
  // where two entries are equal, the lower index wins.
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

// Raises 0 to 7 into the bright half, 7 becoming 15; a colour that is already bright passes
// unchanged.
int BrightWhenBold(int colour, bool bold) {
  return bold && colour >= 0 && colour < 8 ? colour + 8 : colour;
}

}  // namespace

// libvterm takes plain C function pointers, so these are static and get their TerminalScreen back
// from the `user` pointer registered in its constructor.
struct ScreenCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<TerminalScreen*>(user)->cursorVisible_ = value->boolean != 0;
    }
    // libvterm stores a property's new value only when this is nonzero, so properties not noted
    // here are accepted too.
    return 1;
  }
  static int Bell(void* user) {
    ++static_cast<TerminalScreen*>(user)->bells_;
    return 1;
  }
  // Receives what the terminal answers to a program's queries; without a reply function the answer
  // is dropped.
  static void Output(const char* bytes, std::size_t length, void* user) {
    auto* self = static_cast<TerminalScreen*>(user);
    if (self->reply_) self->reply_(std::string_view(bytes, length));
  }
};

namespace {
// The entries go by position. libvterm keeps the pointer to this table, which must therefore
// outlive every screen.
const VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, &ScreenCallbacks::SetTermProp, &ScreenCallbacks::Bell,
    nullptr, nullptr, nullptr};
}  // namespace

int Cell::ShownForeground() const { return BrightWhenBold(foreground, bold); }
int Pen::ShownForeground() const { return BrightWhenBold(foreground, bold); }

// libvterm is given this object's address, so the object must stay where it was built.
TerminalScreen::TerminalScreen(int rows, int columns)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  controls_.scrollRegion = {1, rows};
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, &ScreenCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // Comes after the callbacks are set, so that the reset's own property changes, the visible
  // cursor among them, reach SetTermProp.
  vterm_screen_reset(screen_, 1);
}

TerminalScreen::~TerminalScreen() { vterm_free(vterm_); }

// A chunk may end in the middle of a sequence, since both parsers keep their state between calls.
// Replies are sent from within vterm_input_write, by which time Track has seen the whole chunk.
void TerminalScreen::Feed(std::string_view bytes) {
  for (char c : bytes) Track(c);
  vterm_input_write(vterm_, bytes.data(), bytes.size());
  vterm_screen_flush_damage(screen_);
}

void TerminalScreen::OnReply(std::function<void(std::string_view)> reply) {
  reply_ = std::move(reply);
}

namespace {

// A decimal parameter, `empty` when there is none; nothing when it is no number.
std::optional<int> Parameter(std::string_view digits, int empty) {
  if (digits.empty()) return empty;
  // Six digits at most keep std::stoi within int, so it cannot throw. The digit test also refuses
  // a further parameter, as in "1;2".
  if (digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::stoi(std::string(digits));
}

}  // namespace

// For ESC [ 4 blank q, the states run from text to escape to sequence, sequence_ collects "4 ",
// and Control gets that with 'q'.
void TerminalScreen::Track(char c) {
  switch (parse_) {
    case Parse::kText:
      if (c == '\x1b') parse_ = Parse::kEscape;
      return;
    case Parse::kEscape:
      if (c == '[') {
        parse_ = Parse::kSequence;
        sequence_.clear();
      } else if (c != '\x1b') {
        parse_ = Parse::kText;
      }
      return;
    case Parse::kSequence:
      // Parameter bytes 0x30-0x3F and intermediate bytes 0x20-0x2F, then the
      // final byte; anything else breaks the sequence off.
      if (c >= 0x20 && c <= 0x3F) {
        sequence_ += c;
        return;
      }
      // An ESC inside a sequence abandons it and starts the next one.
      parse_ = c == '\x1b' ? Parse::kEscape : Parse::kText;
      if (c >= 0x40 && c <= 0x7E) Control(sequence_, c);
      return;
  }
}

// Splits at the first semicolon only, so with three parameters `second` still holds a semicolon
// and Parameter refuses it. Other final bytes change nothing.
void TerminalScreen::Control(std::string_view parameters, char final) {
  const std::size_t semicolon = parameters.find(';');
  const std::string_view first = parameters.substr(0, semicolon);
  const std::string_view second =
      semicolon == std::string_view::npos ? std::string_view() : parameters.substr(semicolon + 1);
  if (final == 'q' && parameters.ends_with(' ')) {
    // DECSCUSR
    if (std::optional<int> style = Parameter(parameters.substr(0, parameters.size() - 1), 0)) {
      controls_.cursorStyle = style;
    }
  } else if (final == 'c' && parameters.starts_with('?')) {
    // The Linux console's cursor (DA, which has no leader, asks a question)
    if (std::optional<int> shape = Parameter(parameters.substr(1), 0)) {
      controls_.linuxCursor = shape;
    }
  } else if (final == 'r' && !parameters.starts_with('?')) {
    // DECSTBM
    const std::optional<int> top = Parameter(first, 1);
    const std::optional<int> bottom = Parameter(second, rows_);
    // Both ends must be numbers, or the old region stays. "5;20" gives rows 5 to 20, and no
    // parameters give the whole screen.
    if (top && bottom) controls_.scrollRegion = {*top, *bottom};
  } else if (final == ']') {
    // The Linux console's bell: 10 its pitch, 11 its length, with no value
    // their defaults.
    std::optional<int>* setting = first == "10"   ? &controls_.bellPitch
                                  : first == "11" ? &controls_.bellLength
                                                  : nullptr;
    // "10;750" sets the pitch to 750.
    if (setting != nullptr) *setting = second.empty() ? std::nullopt : Parameter(second, 0);
  }
}

Cell TerminalScreen::At(int row, int column) const {
  Cell cell;
  // A place off the screen gives an untouched Cell instead of reaching libvterm.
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
  // Reverse is reported as a flag only; the two colours above are not swapped for it.
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

// Both ends are included. An empty cell becomes a blank, and so does the second cell of a wide
// character, which thus reads as the character and a blank.
std::string TerminalScreen::Text(int row, int from, int to) const {
  std::string text;
  for (int column = from; column <= to; ++column) {
    Cell cell = At(row, column);
    if (cell.characters.empty()) {
      text += ' ';
    } else {
      for (char32_t c : cell.characters) text += Utf8(c);
    }
  }
  return text;
}

std::string TerminalScreen::RowText(int row) const { return Text(row, 1, columns_); }

// Searches row by row, so text that wraps onto the next row is not found.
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

// The pen is what the next character would be written with, so a rendition change shows here
// before anything is printed.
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

// Feeding single bytes ties each change to the byte that completes its sequence: in ESC [ 1 m the
// bold pen is noted at offset 3. A sequence that sets the same pen again adds no entry.
std::vector<PenChange> PenChanges(std::string_view log, int rows, int columns) {
  TerminalScreen replay(rows, columns);
  std::vector<PenChange> changes;
  Pen last;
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
// visibility, ?25), q (cursor shape, after a blank), c (the Linux console's
// cursor shape, after a ?) or ] (its bell): none moves the cursor.
bool IsModeReset(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1b' || sequence[1] != '[') return false;
  const char final = sequence.back();
  if (final == 'c' && sequence[2] != '?') return false;
  if (final != 'm' && final != 'h' && final != 'l' && final != 'q' && final != 'c' &&
      final != ']') {
    return false;
  }
  // Checks what lies between ESC [ and the final byte. A letter there means that text follows the
  // sequence: ESC [0m and then "film" ends in m too, but is refused.
  for (char c : sequence.substr(2, sequence.size() - 3)) {
    if ((c < '0' || c > '9') && c != ';' && c != '?' && c != ' ') return false;
  }
  return true;
}

}  // namespace

// Peels line ends and mode sequences off the end of the log, one each pass, until something else
// is last, then replays the rest. "Bye", ESC [0m, CR, LF on an empty screen leaves "Bye", so the
// answer is row 1 column 4. An empty log gives the starting position.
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

void PrintTo(const ScrollRegion& region, std::ostream* out) {
  *out << "rows " << region.top << " to " << region.bottom;
}

void PrintTo(const CursorPosition& position, std::ostream* out) {
  *out << "row " << position.row << " column " << position.column;
}

std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out += Utf8(c);
  return out;
}

std::string Escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Where char is signed, a byte from 0x80 up would be negative and index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped as well, so that a \x in the result can only come from an escaped
    // byte.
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

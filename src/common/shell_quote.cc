#include "common/shell_quote.h"

#include <cstdint>

#include "common/utf8_character.h"

namespace {

// Every byte an octal escape, in $'...' and, in a sentence, between closed
// double quotes around each byte: the worst a quoted text can take.
static_assert(5 * kLongestQuoted + 3 <= MessageText::kCapacity,
              "a word or a sentence quoted fits one message text");
static_assert(5 * FilePath::kCapacity + 3 <= QuotedPath::kCapacity,
              "a whole path quoted fits a quoted path");

// The bytes of one character at `at`: a valid UTF-8 character, or a single
// byte that begins none. `escaped` when it is a control character (C0, DEL,
// or a C1 control in UTF-8) or such a byte.
struct Unit {
  std::size_t length;
  bool escaped;
};

Unit UnitAt(std::string_view bytes, std::size_t at) {
  const std::size_t length = DecodeUtf8Character(bytes.substr(at)).length;
  if (length == 0) return {1, true};
  const auto lead = static_cast<std::uint8_t>(bytes[at]);
  if (length == 1) return {1, lead < 0x20 || lead == 0x7F};
  // U+0080-U+009F, C2 80 to C2 9F: a terminal that reads UTF-8 may obey
  // these as the 8-bit forms of ESC [ and its kin.
  const auto second = static_cast<std::uint8_t>(bytes[at + 1]);
  return {length, lead == 0xC2 && second <= 0x9F};
}

// The escapes that bash's $'...' reads, for the controls that have one;
// \e is ESC.
char NamedEscape(std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      return 'a';
    case 0x08:
      return 'b';
    case 0x09:
      return 't';
    case 0x0A:
      return 'n';
    case 0x0B:
      return 'v';
    case 0x0C:
      return 'f';
    case 0x0D:
      return 'r';
    case 0x1B:
      return 'e';
    default:
      return 0;
  }
}

// Each byte of `bytes` as an escape: a named one, else three octal digits,
// so that a digit behind it is never taken into it.
template <typename Out>
void AppendEscapes(Out& out, std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (const char named = NamedEscape(byte)) {
      const char escape[] = {'\\', named};
      out.Append(std::string_view(escape, sizeof escape));
    } else {
      const char escape[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                             static_cast<char>('0' + ((byte >> 3) & 7)),
                             static_cast<char>('0' + (byte & 7))};
      out.Append(std::string_view(escape, sizeof escape));
    }
  }
}

// `text` as one $'...' word: escapes for what needs them, a backslash before
// a backslash or a single quote, every other character as it is.
template <typename Out>
void AppendDollarQuoted(Out& out, std::string_view text) {
  out.Append("$'");
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = UnitAt(text, at);
    const std::string_view bytes = text.substr(at, unit.length);
    if (unit.escaped) {
      AppendEscapes(out, bytes);
    } else {
      if (bytes == "\\" || bytes == "'") out.Append("\\");
      out.Append(bytes);
    }
    at += unit.length;
  }
  out.Append("'");
}

// A character the shell does not take as it stands in a word: blanks,
// quotes, globs, expansions, redirections, separators; ~ and # only at the
// start of a word, { and } only alone. Also the colon, with `colon`, which in
// `NAME: cause` would make it unclear where the name ends.
bool ShellSpecial(std::string_view word, std::size_t at, bool colon) {
  const char c = word[at];
  switch (c) {
    case ' ':
    case '!':
    case '"':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '[':
    case '\\':
    case '^':
    case '`':
    case '|':
      return true;
    case ':':
      return colon;
    case '#':
    case '~':
      return at == 0;
    case '{':
    case '}':
      return word.size() == 1;
    default:
      return false;
  }
}

// The characters that double quotes leave special.
bool SpecialInDoubleQuotes(char c) {
  return c == '"' || c == '$' || c == '`' || c == '\\' || c == '!';
}

// `text` quoted: $'...' when it needs escapes, else in single quotes, or in
// double quotes around a single quote, or $'...' when neither will do.
template <typename Out>
void AppendQuoted(Out& out, std::string_view text) {
  if (NeedsEscapes(text)) return AppendDollarQuoted(out, text);
  if (text.find('\'') == std::string_view::npos) {
    out.Append("'");
    out.Append(text);
    out.Append("'");
    return;
  }
  for (char c : text) {
    if (SpecialInDoubleQuotes(c)) return AppendDollarQuoted(out, text);
  }
  out.Append("\"");
  out.Append(text);
  out.Append("\"");
}

}  // namespace

bool NeedsEscapes(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Unit unit = UnitAt(bytes, at);
    if (unit.escaped) return true;
    at += unit.length;
  }
  return false;
}

QuotedPath QuotedName(std::string_view name) {
  name = name.substr(0, FilePath::kCapacity);
  QuotedPath out;
  if (name.empty()) {
    out.Append("-");
    return out;
  }
  bool bare = !NeedsEscapes(name);
  for (std::size_t at = 0; bare && at < name.size(); ++at) bare = !ShellSpecial(name, at, true);
  if (bare) {
    out.Append(name);
  } else {
    AppendQuoted(out, name);
  }
  return out;
}

MessageText QuotedWord(std::string_view word) {
  MessageText out;
  AppendQuoted(out, word.substr(0, kLongestQuoted));
  return out;
}

MessageText QuotedSentence(std::string_view sentence) {
  sentence = sentence.substr(0, kLongestQuoted);
  MessageText out;
  bool inside = false;
  // Where the text behind an opening double quote begins in `out`.
  std::size_t opened = 0;
  for (std::size_t at = 0; at < sentence.size();) {
    Unit unit = UnitAt(sentence, at);
    if (!unit.escaped) {
      out.Append(sentence.substr(at, unit.length));
      at += unit.length;
      if (sentence[at - 1] == '"') {
        inside = !inside;
        opened = out.length;
      }
      continue;
    }
    std::size_t end = at;
    while (end < sentence.size() && unit.escaped) {
      end += unit.length;
      if (end < sentence.size()) unit = UnitAt(sentence, end);
    }
    // Double quotes that would hold nothing are left out rather than closed.
    const bool closeFirst = inside && out.length != opened;
    if (inside && !closeFirst) --out.length;
    const bool closedBehind = inside && end < sentence.size() && sentence[end] == '"';
    if (closeFirst) out.Append("\"");
    out.Append("$'");
    AppendEscapes(out, sentence.substr(at, end - at));
    out.Append("'");
    at = end;
    if (closedBehind) {
      ++at;
      inside = false;
    } else if (inside) {
      out.Append("\"");
      opened = out.length;
    }
  }
  return out;
}

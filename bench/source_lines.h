#ifndef QUILLPOST_BENCH_SOURCE_LINES_H_
#define QUILLPOST_BENCH_SOURCE_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

/// The kinds of source text the benchmarks feed the program.
enum class LineKind {
  /// Prose of 60 to 80 characters a line, as a sysop types a bulletin.
  kTypical,
  /// Every line the longest a line can be, 255 characters.
  kLongest,
  /// Every line 80 characters, a screen's width.
  kEighty,
  /// 60 to 80 characters a line, each drawn from the blank to the tilde: the
  /// text the speed figures are quoted for.
  kPrintable,
};

/// A pseudo-random but repeatable stream of source lines: the same seed gives
/// the same text on every machine, so runs compare byte for byte.
class SourceLines {
 public:
  explicit SourceLines(LineKind kind, std::uint64_t seed = 1995) : kind_(kind), state_(seed) {}

  /// The next line, without its line end.
  std::string_view Next() {
    const std::size_t length = kind_ == LineKind::kLongest  ? 255
                               : kind_ == LineKind::kEighty ? 80
                                                            : 60 + Below(21);
    line_.clear();
    if (kind_ == LineKind::kPrintable) {
      while (line_.size() < length) line_ += static_cast<char>(0x20 + Below(0x7F - 0x20));
      return line_;
    }
    while (line_.size() < length) {
      if (!line_.empty()) line_ += ' ';
      line_ += kWords[Below(sizeof kWords / sizeof kWords[0])];
    }
    line_.resize(length);
    // A cut can leave a blank at the end; typed text does not end in one.
    if (line_.back() == ' ') line_.back() = '.';
    return line_;
  }

 private:
  static constexpr std::string_view kWords[] = {
      "the",   "board",  "files",   "area",   "upload",   "sysop",   "message",  "new",
      "door",  "games",  "weekend", "node",   "modem",    "baud",    "callers",  "are",
      "thank", "you",    "for",     "your",   "patience", "while",   "we",       "re-index",
      "under", "list",   "(utils)", "7",      "and",      "post",    "echo",     "net,",
      "mail;", "again!", "QWK",     "ZMODEM", "14400",    "v.32bis", "off-line", "reader",
  };

  // xorshift64: enough spread for word choice, identical everywhere.
  std::size_t Below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::size_t>(state_ % bound);
  }

  LineKind kind_;
  std::uint64_t state_;
  std::string line_;
};

#endif  // QUILLPOST_BENCH_SOURCE_LINES_H_

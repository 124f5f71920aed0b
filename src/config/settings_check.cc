/*
 * Writes a report on each line of the settings file and decides whether a run would accept it.
 * Unlike ParseSettings it goes on after a fault, so one pass shows them all. A Checker takes the
 * lines in order, then compares the three suffixes with each other, which may replace reports
 * already written. CheckVerdict turns the outcome into one closing sentence.
 */
#include "config/settings_check.h"

#include <cstdint>
#include <string_view>

#include "common/decimal.h"
#include "config/parse_number.h"
#include "config/settings_fault.h"

namespace {

enum class Mark { kOk, kWarning, kFault };

// The three marks are padded to seven characters, so that the reports line up. `line` counts from
// 1.
Text Reported(Mark mark, int line, std::string_view what) {
  Text report(mark == Mark::kOk        ? "ok     Line "
              : mark == Mark::kWarning ? "WARN   Line "
                                       : "FAULT  Line ");
  AppendDecimal(report, static_cast<std::uint32_t>(line));
  report.Append(" (");
  report.Append(kSettingLines[line - 1].name);
  report.Append("): ");
  report.Append(what);
  return report;
}

Text Quoted(const Text& text) {
  Text quoted("\"");
  quoted.Append(text);
  quoted.Append('"');
  return quoted;
}

struct Checker {
  const SettingsLines& lines;
  SettingsCheck check;
  bool missingSeen = false;

  // Writes the line's report and refuses the file. `accepted` is tested before it is cleared, so
  // firstFault keeps the reason of the first call and later faults leave it alone. `shown` leaves
  // out the line's name, which Reported puts in front.
  void Fault(int line, const SettingsFault& fault, std::string_view shown) {
    check.lines[line - 1] = Reported(Mark::kFault, line, shown);
    if (check.accepted) check.firstFault = fault.reason;
    check.accepted = false;
  }

  void Number(int line, const SettingLine& setting) {
    if (line > lines.count) {
      const SettingsFault fault = MissingLineFault(line, lines.count);
      // The first missing number is the one the error screen names.
      Text shown("missing");
      if (!missingSeen) {
        shown.Append(": ");
        shown.Append(fault.reason);
      }
      Fault(line, fault, shown.View());
      missingSeen = true;
      return;
    }
    const Text text = SettingText(lines, line);
    if (std::optional<Text> why = NumberLineFault(text, setting.highest)) {
      Fault(line, LineFault(line, *why), why->View());
      return;
    }
    // NumberLineFault has passed the text, so the number exists and lies between 0 and
    // setting.highest. That makes it a valid index, as long as valueNames holds a name for each
    // value up to highest.
    const int value = *ParseNumber(text);
    Text meaning;
    AppendDecimal(meaning, static_cast<std::uint32_t>(value));
    meaning.Append(", ");
    meaning.Append(setting.valueNames[value]);
    check.lines[line - 1] = Reported(Mark::kOk, line, meaning.View());
  }

  // A text line that the file lacks is taken as empty, as ParseSettings does.
  void Words(int line, const SettingLine& setting) {
    if (line > lines.count) {
      check.lines[line - 1] = Reported(Mark::kOk, line, "missing, so empty");
      return;
    }
    if (setting.kind == SettingKind::kBytes) {
      if (std::optional<Text> why = SuffixLineFault(lines.lines[line - 1].View())) {
        Fault(line, LineFault(line, *why), why->View());
        return;
      }
    }
    Text shown = Quoted(SettingText(lines, line));
    shown.Append(setting.use);
    check.lines[line - 1] = Reported(Mark::kOk, line, shown.View());
  }

  // Suffixes alike make two bulletins one file, which every run refuses with
  // these words; an empty one makes a bulletin the text itself when the
  // bulletins are named after it.
  void Suffixes(bool outputNamed) {
    constexpr int kFirst = 5;  // the colour suffix; the mono and plain ones follow
    constexpr std::string_view kKinds[] = {"colour", "mono", "plain"};
    // Whole, as a run composes the names from them.
    std::string_view suffixes[3];
    for (int i = 0; i < 3; ++i) suffixes[i] = lines.lines[kFirst + i - 1].View();
    for (int i = 0; i < 3; ++i) {
      const int line = kFirst + i;
      int same = 0;
      while (same < i && suffixes[same] != suffixes[i]) ++same;
      if (same < i) {
        Text why = Quoted(SettingText(lines, line));
        why.Append(": with it the ");
        why.Append(kKinds[i]);
        why.Append(" bulletin is also the ");
        why.Append(kKinds[same]);
        why.Append(" bulletin");
        Fault(line, LineFault(line, why), why.View());
      } else if (suffixes[i].empty() && !outputNamed) {
        Text why("\"\": without -o the ");
        why.Append(kKinds[i]);
        why.Append(" bulletin is the text file itself, which a run refuses");
        // A warning replaces the line's "ok" but leaves `accepted` as it was.
        check.lines[line - 1] = Reported(Mark::kWarning, line, why.View());
      }
    }
  }
};

}  // namespace

SettingsCheck CheckSettings(const SettingsLines& lines, bool outputNamed) {
  Checker checker{lines, {}};
  for (int line = 1; line <= kSettingCount; ++line) {
    const SettingLine& setting = kSettingLines[line - 1];
    if (setting.kind == SettingKind::kNumber) {
      checker.Number(line, setting);
    } else {
      checker.Words(line, setting);
    }
  }
  checker.Suffixes(outputNamed);
  return checker.check;
}

// A file with nothing worse than warnings counts as valid.
Text CheckVerdict(const SettingsCheck& check) {
  if (check.accepted) return Text("QUILL.CFG is valid.");
  Text verdict("QUILL.CFG is refused: ");
  verdict.Append(check.firstFault);
  return verdict;
}

// The per-line path of a run, stage by stage, in nanoseconds a source line,
// and the heap allocations each line costs; beside it the least any program
// must do for the same bytes.
//
// Each benchmark runs WriteBodyLines, or the part of it named, over a whole
// source text held in memory and read through the program's reader:
//   Read   reading each line as the composer reads it (the printable ASCII
//          line taken from the buffer, any other decoded and its tabs
//          expanded), nothing more;
//   Frame  WriteBodyLines into a sink that takes the lines and drops them:
//          reading and the composer's framing;
//   Write  WriteBodyLines into the run's sink, whose bulletin files are on
//          /dev/null with their own buffers, the echo closed: a batch
//          run's per-line work;
//   Echo   the same with the console echo open but no terminal, so that each
//          line is rendered and gathered but never written: an interactive
//          run's per-line work less the terminal.
// The floor, ReadAndCopy, reads the same source in the reader's 64 KiB blocks
// and copies the finished bytes of every line into the same kind of buffers.
// The stages are the differences: reading is Read, framing Frame less Read,
// writing Write less Frame, echoing Echo less Write.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "bench/source_lines.h"
#include "bulletins/output_set.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/utf8_text.h"
#include "composer/body_lines.h"
#include "config/settings.h"
#include "console/console.h"
#include "testing/boards.h"
#include "testing/memory_file.h"

namespace {

// Enough lines that the branch predictor cannot learn them, and several
// buffers of the reader's.
constexpr std::size_t kLineCount = 8192;

const Settings kSettings = StandardBoard();
const FrameStyle& kStyle = RunFrameStyle(kSettings);

constexpr LineKind kKinds[] = {LineKind::kPrintable, LineKind::kTypical, LineKind::kLongest};
constexpr const char* kKindNames[] = {"printable 60-80", "prose 60-80", "255 characters"};

LineKind KindOf(const benchmark::State& state) {
  return kKinds[static_cast<std::size_t>(state.range(0))];
}

// The source text of one kind, and the bytes each bulletin receives for it,
// made once before any timing.
struct Corpus {
  std::string source;
  std::vector<std::string> plainBytes;
  std::vector<std::string> colourBytes;
  int descriptor = -1;
};

const Corpus& CorpusOf(LineKind kind) {
  static std::map<LineKind, Corpus> corpora;
  Corpus& corpus = corpora[kind];
  if (corpus.descriptor >= 0) return corpus;
  SourceLines source(kind);
  for (std::size_t i = 0; i < kLineCount; ++i) {
    const Text text(source.Next());
    const BodyLine framed = FrameBodyLine(text, kSettings, kStyle);
    corpus.plainBytes.push_back(std::string(framed.PlainLine.View()) + "\r\n");
    corpus.colourBytes.push_back(std::string(framed.ColourLine.View()) + "\r\n");
    corpus.source += text.View();
    corpus.source += "\r\n";
  }
  corpus.descriptor = MemoryFile(corpus.source);
  return corpus;
}

// Static: the buffers are too large for a benchmark thread's stack.
OutputSet gSinks;
TextFile gSource;

void OpenSink(BulletinFile& file) {
  if (file.descriptor < 0) file.descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
  file.used = 0;
}

OutputSet& Sinks(bool echo) {
  OpenSink(gSinks.PlainFile);
  OpenSink(gSinks.MonoFile);
  OpenSink(gSinks.ColourFile);
  if (echo) {
    OpenConsoleEcho();
  } else {
    CloseConsoleEcho();
  }
  return gSinks;
}

// The source from its start, through the program's reader.
TextFile& Source(const Corpus& corpus) {
  lseek(corpus.descriptor, 0, SEEK_SET);
  AttachTextFile(gSource, corpus.descriptor, "source");
  return gSource;
}

// Runs `pass` once per iteration, each pass over the whole source; the
// heap allocations of the timed loop are counted against its lines.
template <typename Pass>
void TimePasses(benchmark::State& state, Pass pass) {
  const Corpus& corpus = CorpusOf(KindOf(state));
  const std::uint64_t before = HeapAllocations();
  for (auto _ : state) pass(corpus);
  const std::uint64_t allocations = HeapAllocations() - before;
  const auto lines = static_cast<std::uint64_t>(state.iterations()) * kLineCount;
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpus.source.size()));
  state.counters["allocs/line"] =
      static_cast<double>(allocations) / static_cast<double>(lines == 0 ? 1 : lines);
}

void BM_Read(benchmark::State& state) {
  static RawLine raw;
  Text decoded;
  Text expanded;
  TimePasses(state, [&](const Corpus& corpus) {
    TextFile& source = Source(corpus);
    while (!AtTextEnd(source)) {
      const std::optional<std::string_view> printable = TakePrintableLine(source, Text::kCapacity);
      if (printable) {
        benchmark::DoNotOptimize(printable->data());
        continue;
      }
      ReadRawLine(source, raw);
      DecodeTextLine(raw.View(), raw.cut, decoded);
      benchmark::DoNotOptimize(ExpandTabs(decoded, expanded).chars);
    }
  });
}

void Drop(void*, const BulletinLine& line) { benchmark::DoNotOptimize(line.plainText.chars); }
void DropFramed(void*, const FramedLine& line) { benchmark::DoNotOptimize(line.text.data()); }

void BM_Frame(benchmark::State& state) {
  const LineSink sink = {Drop, DropFramed, nullptr};
  TimePasses(state, [&](const Corpus& corpus) {
    WriteBodyLines(sink, Source(corpus), kSettings, kStyle);
  });
}

void BM_Write(benchmark::State& state) {
  const LineSink sink = BulletinSink(Sinks(false));
  TimePasses(state, [&](const Corpus& corpus) {
    WriteBodyLines(sink, Source(corpus), kSettings, kStyle);
  });
}

void BM_Echo(benchmark::State& state) {
  const LineSink sink = BulletinSink(Sinks(true));
  TimePasses(state, [&](const Corpus& corpus) {
    WriteBodyLines(sink, Source(corpus), kSettings, kStyle);
  });
  CloseConsoleEcho();
}

void CopyLine(BulletinFile& file, const std::string& bytes) {
  if (file.used + bytes.size() > BulletinFile::kBufferSize) FlushBulletinFile(file);
  std::memcpy(file.buffer + file.used, bytes.data(), bytes.size());
  file.used += bytes.size();
}

void BM_ReadAndCopy(benchmark::State& state) {
  OutputSet& out = Sinks(false);
  TimePasses(state, [&](const Corpus& corpus) {
    lseek(corpus.descriptor, 0, SEEK_SET);
    while (read(corpus.descriptor, gSource.buffer, TextFile::kBufferSize) > 0) {
    }
    for (std::size_t i = 0; i < kLineCount; ++i) {
      CopyLine(out.PlainFile, corpus.plainBytes[i]);
      CopyLine(out.MonoFile, corpus.plainBytes[i]);
      CopyLine(out.ColourFile, corpus.colourBytes[i]);
    }
  });
}

void Kinds(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("kind")->DenseRange(0, static_cast<int>(std::size(kKinds)) - 1);
}

BENCHMARK(BM_Read)->Apply(Kinds);
BENCHMARK(BM_Frame)->Apply(Kinds);
BENCHMARK(BM_Write)->Apply(Kinds);
BENCHMARK(BM_Echo)->Apply(Kinds);
BENCHMARK(BM_ReadAndCopy)->Apply(Kinds);

// The console table as usual, and behind it the stages of each kind of
// text, from the mean time a line of every repetition.
class StageReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      // Each repetition, or their mean when only the aggregates are reported.
      const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
      if ((run.run_type != Run::RT_Iteration && !mean) || run.error_occurred) continue;
      auto lines = run.counters.find("items_per_second");
      if (lines == run.counters.end()) continue;
      const std::string name = run.run_name.function_name + "/" + run.run_name.args;
      Sum& sum = (mean ? means_ : perLine_)[name];
      sum.nanoseconds += 1e9 / lines->second;
      sum.allocations += run.counters.at("allocs/line");
      ++sum.runs;
    }
  }

  void PrintStages() const {
    std::printf(
        "\nnanoseconds a source line: reading, framing, writing into the bulletins' buffers,\n"
        "echoing (rendered, not written); batch = the first three; floor = reading the text\n"
        "in 64 KiB blocks and copying the finished bytes\n");
    std::printf("  %-16s %8s %8s %8s %8s %8s %8s %7s %7s\n", "text", "reading", "framing",
                "writing", "echoing", "batch", "floor", "ratio", "allocs");
    for (std::size_t kind = 0; kind < std::size(kKinds); ++kind) {
      const std::string args = "kind:" + std::to_string(kind);
      const double read = Mean("BM_Read", args);
      const double frame = Mean("BM_Frame", args);
      const double write = Mean("BM_Write", args);
      const double echo = Mean("BM_Echo", args);
      const double floor = Mean("BM_ReadAndCopy", args);
      if (read < 0 || frame < 0 || write < 0 || echo < 0 || floor < 0) continue;
      std::printf("  %-16s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %6.2fx %7.3f\n", kKindNames[kind],
                  read, frame - read, write - frame, echo - write, write, floor, write / floor,
                  Allocations("BM_Echo", args));
    }
  }

 private:
  struct Sum {
    double nanoseconds = 0;
    double allocations = 0;
    int runs = 0;
  };

  const Sum* Find(const std::string& function, const std::string& args) const {
    auto found = perLine_.find(function + "/" + args);
    if (found != perLine_.end()) return &found->second;
    found = means_.find(function + "/" + args);
    return found == means_.end() ? nullptr : &found->second;
  }

  double Mean(const std::string& function, const std::string& args) const {
    const Sum* sum = Find(function, args);
    return sum == nullptr ? -1 : sum->nanoseconds / sum->runs;
  }

  double Allocations(const std::string& function, const std::string& args) const {
    const Sum* sum = Find(function, args);
    return sum == nullptr ? 0 : sum->allocations / sum->runs;
  }

  std::map<std::string, Sum> perLine_;
  std::map<std::string, Sum> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StageReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintStages();
  benchmark::Shutdown();
  return 0;
}

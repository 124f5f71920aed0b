// The composer's body-line path against the least any program must do to
// produce the same bytes, and the heap allocations each source line costs.
//
// The composer's lines go through the sink the run binds, to an OutputSet
// whose every bulletin file is a BulletinFile on /dev/null with its own
// 64 KiB buffering, and the console echo renders each line but, with no
// terminal open, writes nothing, so the figures leave out the disk and the
// terminal and show the composer alone. The baselines copy the precomputed
// bytes of the same lines into the same kind of buffers, flush them the same
// way and have the echo render the same colour lines; the ratios at the end
// are the composer's time over theirs.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/allocation_count.h"
#include "bench/source_lines.h"
#include "bulletins/output_set.h"
#include "common/text.h"
#include "common/text_file.h"
#include "composer/body_lines.h"
#include "config/settings.h"
#include "console/console.h"
#include "testing/boards.h"
#include "testing/memory_file.h"

namespace {

// A power of two, so that the line index wraps with a mask; large enough that
// the branch predictor cannot learn the lines.
constexpr std::size_t kLineCount = 4096;

const Settings kSettings = StandardBoard();
const FrameStyle& kStyle = RunFrameStyle(kSettings);

LineKind KindOf(const benchmark::State& state) {
  return state.range(0) == 0 ? LineKind::kTypical : LineKind::kLongest;
}

// The source lines and the bytes each sink receives for them, made once per
// kind before any timing.
struct Corpus {
  std::vector<Text> lines;
  std::vector<std::string> plainBytes;
  std::vector<std::string> colourBytes;
  std::string sourceBytes;
};

const Corpus& CorpusOf(LineKind kind) {
  static std::map<LineKind, Corpus> corpora;
  Corpus& corpus = corpora[kind];
  if (!corpus.lines.empty()) return corpus;
  SourceLines source(kind);
  for (std::size_t i = 0; i < kLineCount; ++i) {
    const Text text(source.Next());
    const BodyLine framed = FrameBodyLine(text, kSettings, kStyle);
    corpus.lines.push_back(text);
    corpus.plainBytes.push_back(std::string(framed.PlainLine.View()) + "\r\n");
    corpus.colourBytes.push_back(std::string(framed.ColourLine.View()) + "\r\n");
    corpus.sourceBytes += text.View();
    corpus.sourceBytes += "\r\n";
  }
  return corpus;
}

// Static: four 64 KiB buffers are too much for a benchmark thread's stack.
OutputSet gSinks;
TextFile gSource;

void OpenSink(BulletinFile& file, const char* name) {
  if (file.descriptor < 0) file.descriptor = open("/dev/null", O_WRONLY | O_CLOEXEC);
  file.name = FilePath(name);
  file.used = 0;
}

OutputSet& Sinks() {
  OpenSink(gSinks.PlainFile, "plain");
  OpenSink(gSinks.MonoFile, "mono");
  OpenSink(gSinks.ColourFile, "colour");
  // Every line is rendered for the console as in a run with one; only a batch
  // run leaves the echo closed.
  OpenConsoleEcho();
  return gSinks;
}

// The source text of one kind in memory, read through the program's reader.
int SourceDescriptor(LineKind kind) {
  static std::map<LineKind, int> descriptors;
  auto found = descriptors.find(kind);
  if (found != descriptors.end()) return found->second;
  const int descriptor = MemoryFile(CorpusOf(kind).sourceBytes);
  descriptors[kind] = descriptor;
  return descriptor;
}

// What the line budget asks: the heap allocations of the timed loop, per line.
void ReportLines(benchmark::State& state, std::uint64_t lines, std::uint64_t allocations,
                 std::size_t sourceBytes) {
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  state.SetBytesProcessed(static_cast<std::int64_t>(sourceBytes));
  state.counters["allocs/line"] =
      static_cast<double>(allocations) / static_cast<double>(lines == 0 ? 1 : lines);
}

// Runs `step` once per iteration; each step stands for `linesPerStep` source
// lines of `bytesPerStep` bytes, and the heap allocations of the whole loop
// are counted against them.
template <typename Step>
void TimeSteps(benchmark::State& state, std::uint64_t linesPerStep, std::size_t bytesPerStep,
               Step step) {
  const std::uint64_t before = HeapAllocations();
  for (auto _ : state) step();
  const std::uint64_t allocations = HeapAllocations() - before;
  const auto steps = static_cast<std::uint64_t>(state.iterations());
  ReportLines(state, steps * linesPerStep, allocations, steps * bytesPerStep);
}

void CopyLine(BulletinFile& file, const std::string& bytes) {
  if (file.used + bytes.size() > BulletinFile::kBufferSize) FlushBulletinFile(file);
  std::memcpy(file.buffer + file.used, bytes.data(), bytes.size());
  file.used += bytes.size();
}

void CopyFourSinks(OutputSet& out, const Corpus& corpus, std::size_t index) {
  CopyLine(out.PlainFile, corpus.plainBytes[index]);
  CopyLine(out.MonoFile, corpus.plainBytes[index]);
  CopyLine(out.ColourFile, corpus.colourBytes[index]);
  const std::string& colour = corpus.colourBytes[index];
  WriteConsoleEcho(std::string_view(colour.data(), colour.size() - 2));
}

std::size_t AverageSourceLine(const Corpus& corpus) {
  return corpus.sourceBytes.size() / kLineCount;
}

void BM_FrameAndEmit(benchmark::State& state) {
  const Corpus& corpus = CorpusOf(KindOf(state));
  const LineSink sink = BulletinSink(Sinks());
  BulletinLine line;
  std::size_t index = 0;
  TimeSteps(state, 1, AverageSourceLine(corpus), [&] {
    const BodyLine framed = FrameBodyLine(corpus.lines[index], kSettings, kStyle);
    // Every form copied into the line the sink takes, where the run's own loop
    // composes in place and copies the mono form alone: a few nanoseconds more.
    line.plainText = line.monoText = framed.PlainLine;
    line.colourText = framed.ColourLine;
    sink.Emit(line);
    index = (index + 1) & (kLineCount - 1);
  });
}

void BM_CopyOnly(benchmark::State& state) {
  const Corpus& corpus = CorpusOf(KindOf(state));
  OutputSet& out = Sinks();
  std::size_t index = 0;
  TimeSteps(state, 1, AverageSourceLine(corpus), [&] {
    CopyFourSinks(out, corpus, index);
    index = (index + 1) & (kLineCount - 1);
  });
}

// The whole loop as the run makes it: the source read through TextFile.
void BM_WriteBodyLines(benchmark::State& state) {
  const LineKind kind = KindOf(state);
  const Corpus& corpus = CorpusOf(kind);
  const int descriptor = SourceDescriptor(kind);
  const LineSink sink = BulletinSink(Sinks());
  TimeSteps(state, kLineCount, corpus.sourceBytes.size(), [&] {
    lseek(descriptor, 0, SEEK_SET);
    AttachTextFile(gSource, descriptor, "source");
    WriteBodyLines(sink, gSource, kSettings, kStyle);
  });
}

// Its baseline: the same source read in the reader's 64 KiB blocks, and the
// precomputed bytes copied.
void BM_ReadAndCopy(benchmark::State& state) {
  const LineKind kind = KindOf(state);
  const Corpus& corpus = CorpusOf(kind);
  const int descriptor = SourceDescriptor(kind);
  OutputSet& out = Sinks();
  TimeSteps(state, kLineCount, corpus.sourceBytes.size(), [&] {
    lseek(descriptor, 0, SEEK_SET);
    while (read(descriptor, gSource.buffer, TextFile::kBufferSize) > 0) {
    }
    for (std::size_t index = 0; index < kLineCount; ++index) CopyFourSinks(out, corpus, index);
  });
}

// Not the composer: the terminal echo renders each colour line before its one
// write. With no terminal open the write is skipped, so this is the rendering
// and its allocations alone, the part of a whole run this binary cannot see
// through /dev/null.
void BM_ConsoleEchoRender(benchmark::State& state) {
  const Corpus& corpus = CorpusOf(KindOf(state));
  OpenConsoleEcho();
  std::size_t index = 0;
  TimeSteps(state, 1, AverageSourceLine(corpus), [&] {
    const std::string& colour = corpus.colourBytes[index];
    WriteConsoleEcho(std::string_view(colour.data(), colour.size() - 2));
    index = (index + 1) & (kLineCount - 1);
  });
}

BENCHMARK(BM_FrameAndEmit)->ArgName("longest")->Arg(0)->Arg(1);
BENCHMARK(BM_CopyOnly)->ArgName("longest")->Arg(0)->Arg(1);
BENCHMARK(BM_WriteBodyLines)->ArgName("longest")->Arg(0)->Arg(1);
BENCHMARK(BM_ReadAndCopy)->ArgName("longest")->Arg(0)->Arg(1);
BENCHMARK(BM_ConsoleEchoRender)->ArgName("longest")->Arg(0)->Arg(1);

// The console table as usual, and behind it each composer figure over its
// baseline, from the mean time per line of every repetition.
class RatioReporter : public benchmark::ConsoleReporter {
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

  void PrintRatios() const {
    std::printf("\nnanoseconds per source line, heap allocations per source line, ratio:\n");
    for (const char* args : {"longest:0", "longest:1"}) {
      const char* kind = args[8] == '0' ? "typical lines" : "255-character lines";
      Ratio("BM_FrameAndEmit", "BM_CopyOnly", args, kind);
      Ratio("BM_WriteBodyLines", "BM_ReadAndCopy", args, kind);
    }
    for (const char* args : {"longest:0", "longest:1"}) {
      const Sum* echo = Find("BM_ConsoleEchoRender", args);
      if (echo == nullptr) continue;
      std::printf("  %-18s %-20s %8.1f ns  %5.3f allocs  (rendering only, no write)\n",
                  "console echo", args[8] == '0' ? "typical lines" : "255-character lines",
                  echo->nanoseconds / echo->runs, echo->allocations / echo->runs);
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

  void Ratio(const char* measured, const char* baseline, const char* args, const char* kind) const {
    const Sum* m = Find(measured, args);
    const Sum* b = Find(baseline, args);
    if (m == nullptr || b == nullptr) return;
    const double mine = m->nanoseconds / m->runs;
    const double theirs = b->nanoseconds / b->runs;
    std::printf("  %-18s %-20s %8.1f ns  %5.3f allocs  %.2fx of %s (%.1f ns)\n", measured + 3, kind,
                mine, m->allocations / m->runs, mine / theirs, baseline + 3, theirs);
  }

  std::map<std::string, Sum> perLine_;
  std::map<std::string, Sum> means_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}

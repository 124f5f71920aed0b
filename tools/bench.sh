#!/usr/bin/env bash
# The benchmark of Quillpost: the composer against a copy-only baseline
# (composer_bench), then whole runs of the real program in a pseudo-terminal
# against a program that makes only the same writes, and against boxes
# framing the same text.
#
#   tools/bench.sh            sources of 1, 10, 20 and 100 MB and one of
#                             255-character lines; 3 runs of each, the median
#   QUILL_BENCH_SIZES="1 10"  other sizes of the typical source, in MB
#   QUILL_BENCH_RUNS=5        more runs
#   QUILL_BENCH_BUILD_DIR=... another build directory (default build-bench)
#   QUILL_BENCH_PROGRAM=...   another quillpost executable to time (a variant
#                             build), against the same baselines
#   QUILL_BENCH_PARTS="batch" only some of the parts: composer, whole, batch
#   QUILL_BENCH_BATCH_SIZES="1 20 100"
#                             the sizes of the batch runs' texts, in MiB
#   QUILL_BENCH_BOXES_LIMIT=100
#                             the largest batch text boxes is run on, in MiB
#                             (boxes holds its whole input, some 25 times its
#                             size, in memory)
#
# A whole run is timed from the "$" typed at the start prompt to the arrival
# of the finish screen, less the run's 3000 ms pause before it, which the fake
# clock makes 3000/50 ms. The writes-only baseline hands the terminal the
# bytes a reference run sent it, in the same writes, and writes the same
# bulletins in 64 KiB blocks; it is timed the same way. boxes reads the text
# with LF line ends and writes one framed file; it is timed from start to
# exit. Peak RSS is wait4's ru_maxrss of each. MB is 10^6 bytes.
#
# Batch runs (quillpost --batch NAME) on texts of 80-character lines are timed
# from start to exit, with no terminal, side by side with a program that only
# writes the same three bulletins in 64 KiB writes, and with boxes; the three
# take turns, run by run. The writes-only program replaces the bulletins as a
# run does, in both parts: a new hidden file beside each, fsync, rename, and
# fsync of the folder.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_BENCH_BUILD_DIR:-$top/build-bench}
runs=${QUILL_BENCH_RUNS:-3}
sizes=${QUILL_BENCH_SIZES:-"1 10 20 100"}
batch_sizes=${QUILL_BENCH_BATCH_SIZES:-"1 20 100"}
boxes_limit=${QUILL_BENCH_BOXES_LIMIT:-100}
parts=" ${QUILL_BENCH_PARTS:-composer whole batch} "
part() { [[ $parts == *" $1 "* ]]; }
longest_size=${QUILL_BENCH_LONGEST_SIZE:-10}
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
rate=50
pause_seconds=$(awk -v r=$rate 'BEGIN { printf "%.6f", 3 / r }')

for tool in cmake boxes; do
  if ! command -v $tool >/dev/null; then
    echo "bench.sh: $tool is missing (apt-get install $tool)" >&2
    exit 1
  fi
done
[ -e "$faketime_library" ] || { echo "bench.sh: $faketime_library is missing (apt-get install libfaketime)" >&2; exit 1; }

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillpost composer_bench pty_run writes_baseline \
  make_source allocation_count_preload write_sizes_preload >/dev/null

bin=$build/bench
program=${QUILL_BENCH_PROGRAM:-$build/quillpost}
work=$build/bench-work
board=$work/board
mkdir -p "$board"
cp "$top/examples/board/QUILL.CFG" "$board/"
suffixes=(.ANS .MON .ASC)  # colour, mono, plain, as QUILL.CFG names them

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "Quillpost benchmark of $program"
echo "on $(nproc) cores ($cpu), $(uname -sr)"
echo

if part composer; then
  echo "== Composer (composer_bench): per source line, against copying the same bytes"
  "$bin/composer_bench" --benchmark_min_time=0.5 --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true 2>/dev/null | sed -n '/^nanoseconds per source line/,$p'
  echo
fi

# Fields of pty_run's report line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
largest() { sort -g | tail -1; }

# run LABEL COMMAND...: runs COMMAND $runs times, keeping each report line in
# $work/LABEL.reports.
run() {
  local label=$1
  shift
  : >"$work/$label.reports"
  for ((i = 0; i < runs; ++i)); do
    "$@" >>"$work/$label.reports"
  done
}
seconds_of() { field seconds <"$work/$1.reports" | median; }
rss_of() { field rss_kb <"$work/$1.reports" | largest; }

fake_clock=(--env "LD_PRELOAD=$faketime_library" --env "FAKETIME=@1995-03-05 09:04:07 x$rate")

# measure NAME KIND BYTES: one source, every contender; prints a table row.
measure() {
  local name=$1 kind=$2 bytes=$3
  local source=$board/$name
  if [ ! -e "$source" ] || [ "$(stat -c %s "$source")" -gt "$bytes" ]; then
    "$bin/make_source" "$bytes" "$kind" "$source"
  fi
  tr -d '\r' <"$source" >"$work/$name.lf"
  local lines
  lines=$(wc -l <"$work/$name.lf")

  # The reference run: the terminal's bytes, the size of each terminal write,
  # and the bulletins, for the baseline to write again.
  "$bin/pty_run" --dir "$board" --capture "$work/screen" \
    --env "LD_PRELOAD=$faketime_library:$bin/libwrite_sizes_preload.so" \
    --env "FAKETIME=@1995-03-05 09:04:07 x$rate" --env "QUILL_WRITE_SIZES_FILE=$work/writes" \
    -- "$program" "$name" >/dev/null
  for suffix in "${suffixes[@]}"; do mv "$board/$name$suffix" "$work/reference$suffix"; done

  run quillpost "$bin/pty_run" --dir "$board" "${fake_clock[@]}" -- "$program" "$name"
  run baseline "$bin/pty_run" --dir "$board" -- "$bin/writes_baseline" "$work/screen" \
    "$work/writes" "$work/reference.ANS" "$work/reference.MON" "$work/reference.ASC" \
    "$board/baseline.ANS" "$board/baseline.MON" "$board/baseline.ASC"
  run boxes "$bin/pty_run" --pipe "$work/$name.lf" "$work/$name.boxes" -- boxes -d stone

  # Heap allocations over a whole run, counted by a preloaded allocator.
  "$bin/pty_run" --dir "$board" --env "LD_PRELOAD=$faketime_library:$bin/liballocation_count_preload.so" \
    --env "FAKETIME=@1995-03-05 09:04:07 x$rate" --env "QUILL_ALLOCATION_COUNT_FILE=$work/allocations" \
    -- "$program" "$name" >/dev/null

  local quill baseline boxes
  quill=$(awk -v s="$(seconds_of quillpost)" -v p="$pause_seconds" 'BEGIN { printf "%.4f", s - p }')
  baseline=$(seconds_of baseline)
  boxes=$(seconds_of boxes)
  awk -v name="$name" -v mb="$(awk -v b="$(stat -c %s "$source")" 'BEGIN { print b / 1e6 }')" \
      -v q="$quill" -v w="$baseline" -v x="$boxes" -v rq="$(rss_of quillpost)" \
      -v rw="$(rss_of baseline)" -v rx="$(rss_of boxes)" -v lines="$lines" \
      -v allocations="$(cat "$work/allocations")" 'BEGIN {
    printf "%-9s %7.1f %9d %9.3f %7.1f %9.3f %6.2fx %8.3f %6.2fx %8.2f %9.1f %10d\n",
           name, mb, lines, q, mb / q, w, q / w, x, x / q, rq / 1024, rx / 1024, allocations
  }'
  rm -f "$work/screen" "$work/writes" "$work/reference".* "$board/baseline".* "$work/$name".* \
    "$board/$name".ANS "$board/$name".MON "$board/$name".ASC
}

if part whole; then
  echo "== Whole runs: median of $runs, seconds from the \"\$\" to the finish screen"
  echo "   (quillpost less its ${pause_seconds}s pause); RSS in MiB; allocations over the whole run"
  printf "%-9s %7s %9s %9s %7s %9s %7s %8s %7s %8s %9s %10s\n" source MB lines quillpost MB/s \
    writes-only ratio boxes "boxes/q" "RSS q" "RSS boxes" allocations
  for mb in $sizes; do
    measure "T${mb}MB" typical $((mb * 1000000))
  done
  measure "L${longest_size}MB" longest $((longest_size * 1000000))
  echo
  echo "T: lines of 60-80 characters; L: lines of 255. ratio: quillpost over the writes-only"
  echo "baseline (1 is the least a run can take); boxes/q: boxes over quillpost."
fi

# measure_batch MIB: one text of 80-character lines, every contender in turn;
# prints a table row.
measure_batch() {
  local mib=$1
  local name=B${mib}MiB
  local source=$board/$name
  "$bin/make_source" $((mib * 1048576)) eighty "$source"
  local with_boxes=$((mib <= boxes_limit))
  ((with_boxes)) && tr -d '\r' <"$source" >"$work/$name.lf"
  local lines
  lines=$(grep -c '' "$source")

  # The bulletins whose bytes the writes-only program writes again.
  (cd "$board" && "$program" --batch "$name")
  for suffix in "${suffixes[@]}"; do mv "$board/$name$suffix" "$work/reference$suffix"; done

  local label
  for label in batch batch_baseline boxes; do : >"$work/$label.reports"; done
  for ((i = 0; i < runs; ++i)); do
    "$bin/pty_run" --pipe /dev/null /dev/null --dir "$board" -- "$program" --batch "$name" \
      >>"$work/batch.reports"
    "$bin/pty_run" --pipe /dev/null /dev/null --dir "$board" -- "$bin/writes_baseline" --files \
      "$work/reference.ANS" "$work/reference.MON" "$work/reference.ASC" \
      "$board/baseline.ANS" "$board/baseline.MON" "$board/baseline.ASC" >>"$work/batch_baseline.reports"
    if ((with_boxes)); then
      "$bin/pty_run" --pipe "$work/$name.lf" "$work/$name.boxes" -- boxes -d stone \
        >>"$work/boxes.reports"
    fi
  done

  local boxes=- boxes_ratio=- boxes_rss=-
  if ((with_boxes)); then
    boxes=$(awk -v x="$(seconds_of boxes)" 'BEGIN { printf "%.3f", x }')
    boxes_ratio=$(awk -v x="$boxes" -v b="$(seconds_of batch)" 'BEGIN { printf "%.1fx", x / b }')
    boxes_rss=$(awk -v r="$(rss_of boxes)" 'BEGIN { printf "%.1f", r / 1024 }')
  fi
  awk -v name="$name" -v mib="$mib" -v lines="$lines" -v b="$(seconds_of batch)" \
      -v w="$(seconds_of batch_baseline)" -v x="$boxes" -v xr="$boxes_ratio" \
      -v rb="$(rss_of batch)" -v rw="$(rss_of batch_baseline)" -v rx="$boxes_rss" 'BEGIN {
    printf "%-9s %6d %9d %8.3f %7.1f %11.3f %6.2fx %8s %8s %8.2f %9.2f %9s\n", name, mib, lines, b,
           mib / b, w, b / w, x, xr, rb / 1024, rw / 1024, rx
  }'
  rm -f "$work/reference".* "$board/baseline".* "$work/$name".* "$board/$name".ANS \
    "$board/$name".MON "$board/$name".ASC "$source"
}

if part batch; then
  echo
  echo "== Batch runs: median of $runs, seconds from start to exit, no terminal; RSS in MiB"
  printf "%-9s %6s %9s %8s %7s %11s %7s %8s %8s %8s %9s %9s\n" source MiB lines batch MiB/s \
    writes-only ratio boxes "boxes/b" "RSS b" "RSS writes" "RSS boxes"
  for mib in $batch_sizes; do
    measure_batch "$mib"
  done
  echo
  echo "B: lines of 80 characters, CR LF. ratio: quillpost --batch over the writes-only"
  echo "program; boxes/b: boxes over quillpost --batch; - : boxes not run at that size."
fi

#!/usr/bin/env bash
# The benchmark of Quillpost: its per-line path stage by stage
# (composer_bench), then whole runs and batch runs of the real program, each
# against the yardstick of ../shared/bench that does the least any program
# making the same bytes must do:
#
#   whole   `quillpost NAME` in an 80 x 25 pseudo-terminal whose master is
#           drained, from the "$" typed at the prompt to the finish screen,
#           less the 3000 ms pause (the fake clock makes it 3000/50 ms),
#           against `baseline` with BASELINE_SAFE=1 writing the same bytes:
#           the bulletins through 64 KiB buffers, replaced the same safe way,
#           and one terminal write per echoed line;
#   batch   `quillpost --batch NAME` from start to exit, against
#           `writes_only -s` writing the same three bulletins in 64 KiB
#           writes and replacing them the same safe way;
#   i486    `quillpost286 --batch NAME` under `qemu-i386 -cpu 486`, when it
#           is built, timed alone.
#
# The text is lines of 60 to 80 printable ASCII characters (0x20-0x7E, drawn
# uniformly at random, lengths too), each ended by CR LF; the example
# board's QUILL.CFG. The program and its yardstick take turns, run by run;
# each figure is the median of the runs with their spread (least-most), and
# each ratio is the program's median over the yardstick's, with the least
# and most of the ratios of the runs taken in pairs. Peak RSS is wait4's
# ru_maxrss, the largest of the runs.
#
#   QUILL_BENCH_RUNS=7          runs of each program (default 5)
#   QUILL_BENCH_PARTS="batch"   only some of the parts: composer whole batch i486
#   QUILL_BENCH_SIZES="1 20"    the texts' sizes in MiB (default 20)
#   QUILL_BENCH_CPUS=12-14      every timed run pinned to these processors
#                               (taskset), away from other work
#   QUILL_BENCH_BUILD_DIR=...   another build directory (default build-bench)
#   QUILL_BENCH_PROGRAM=...     another quillpost to time (a variant build)
#   QUILL_BENCH_YARDSTICKS=...  the folder of writes_only.c and baseline.c
#                               (default ../shared/bench beside the tree)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QUILL_BENCH_BUILD_DIR:-$top/build-bench}
runs=${QUILL_BENCH_RUNS:-5}
sizes=${QUILL_BENCH_SIZES:-20}
parts=" ${QUILL_BENCH_PARTS:-composer whole batch i486} "
part() { [[ $parts == *" $1 "* ]]; }
yardsticks=${QUILL_BENCH_YARDSTICKS:-$top/../shared/bench}
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
rate=50
pause_seconds=$(awk -v r=$rate 'BEGIN { printf "%g", 3 / r }')
pin=()
[ -n "${QUILL_BENCH_CPUS:-}" ] && pin=(taskset -c "$QUILL_BENCH_CPUS")

for tool in cmake cc perl; do
  command -v $tool >/dev/null || { echo "bench.sh: $tool is missing" >&2; exit 1; }
done
[ -e "$faketime_library" ] || { echo "bench.sh: $faketime_library is missing (apt-get install libfaketime)" >&2; exit 1; }
for source in writes_only.c baseline.c; do
  [ -e "$yardsticks/$source" ] || { echo "bench.sh: no $yardsticks/$source (QUILL_BENCH_YARDSTICKS)" >&2; exit 1; }
done

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_BUILD_BENCHMARKS=ON >/dev/null
targets=(quillpost composer_bench pty_run make_source allocation_count_preload)
if part i486 && cmake --build "$build" --target help | grep '^\.\.\. quillpost286$' >/dev/null; then
  targets+=(quillpost286)
fi
cmake --build "$build" -j"${QUILL_BENCH_JOBS:-8}" --target "${targets[@]}" >/dev/null

bin=$build/bench
program=${QUILL_BENCH_PROGRAM:-$build/quillpost}
work=$build/bench-work
board=$work/board
mkdir -p "$board"
cp "$top/examples/board/QUILL.CFG" "$board/"
suffixes=(.ANS .MON .ASC)  # colour, mono, plain, as QUILL.CFG names them
cc -O2 -o "$work/writes_only" "$yardsticks/writes_only.c"
cc -O2 -o "$work/baseline" "$yardsticks/baseline.c" -lutil

cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo "Quillpost benchmark of $program"
echo "on $(nproc) cores ($cpu), $(uname -sr)${QUILL_BENCH_CPUS:+, runs on processors $QUILL_BENCH_CPUS}"
echo

if part composer; then
  echo "== The per-line path (composer_bench)"
  "${pin[@]}" "$bin/composer_bench" --benchmark_min_time=0.5 --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null | sed -n '/^nanoseconds a source line/,$p'
  echo
fi

# Fields of pty_run's report lines.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" "$2"; }
# summary FILE [LESS]: the median of the numbers in FILE less LESS, and their
# spread, "median (least-most)".
summary() {
  sort -g "$1" | awk -v less="${2:-0}" '{ v[NR] = $1 - less }
    END { printf "%.3f (%.3f-%.3f)", v[int((NR + 1) / 2)], v[1], v[NR] }'
}
median_of() { sort -g "$1" | awk -v less="${2:-0}" '{ v[NR] = $1 - less } END { print v[int((NR + 1) / 2)] }'; }
# ratios A B [LESS]: the ratio of the medians, and the least and most of the
# runs' ratios taken in pairs, "1.23x (1.10-1.31)".
ratios() {
  paste "$1" "$2" | awk -v less="${3:-0}" '{ print ($1 - less) / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { printf "(%.2f-%.2f)", v[1], v[NR] }'
}
largest_kb() { field rss_kb "$1" | sort -g | tail -1; }

# make_text MIB: the text of that size in the board, as NAME; prints NAME.
make_text() {
  local name=P${1}MiB
  [ -e "$board/$name" ] || "$bin/make_source" $(($1 * 1048576)) printable "$board/$name"
  echo "$name"
}

if part whole; then
  echo "== Whole runs: seconds from the \"\$\" to the finish screen (quillpost less its"
  echo "   ${pause_seconds} s pause) against baseline, BASELINE_SAFE=1; median (least-most) of $runs"
  printf "%-9s %9s %24s %24s %8s %14s %9s %9s %11s\n" text lines quillpost baseline ratio "pairs" \
    "RSS q MiB" "RSS b MiB" allocations
  for mib in $sizes; do
    name=$(make_text "$mib")
    lines=$(grep -c '' "$board/$name")
    fake=(--env "LD_PRELOAD=$faketime_library" --env "FAKETIME=@1995-03-05 09:04:07 x$rate")
    # The reference run: the bulletins and what the terminal was sent, less
    # the finish screen (from its clear on), for the baseline to send again.
    "$bin/pty_run" --dir "$board" --capture "$work/screen" "${fake[@]}" -- "$program" "$name" >/dev/null
    for suffix in "${suffixes[@]}"; do mv "$board/$name$suffix" "$work/reference$suffix"; done
    perl -0777 -ne '$e = rindex($_, "\e[2J"); print substr($_, 0, rindex($_, "\r\n", $e) + 2)' \
      "$work/screen" >"$work/console"
    : >"$work/whole.reports"
    : >"$work/baseline.reports"
    for ((i = 0; i < runs; ++i)); do
      "${pin[@]}" "$bin/pty_run" --dir "$board" "${fake[@]}" -- "$program" "$name" >>"$work/whole.reports"
      BASELINE_OWN_PTY=1 BASELINE_SAFE=1 "${pin[@]}" "$bin/pty_run" --pipe /dev/null /dev/null \
        --dir "$board" -- "$work/baseline" "$name" "$work/reference.ASC" "$work/reference.MON" \
        "$work/reference.ANS" "$work/console" B >>"$work/baseline.reports"
    done
    # Heap allocations over a whole run, counted by a preloaded allocator.
    "$bin/pty_run" --dir "$board" --env "LD_PRELOAD=$faketime_library:$bin/liballocation_count_preload.so" \
      --env "FAKETIME=@1995-03-05 09:04:07 x$rate" --env "QUILL_ALLOCATION_COUNT_FILE=$work/allocations" \
      -- "$program" "$name" >/dev/null
    field seconds "$work/whole.reports" >"$work/q"
    field seconds "$work/baseline.reports" >"$work/b"
    printf "%-9s %9d %24s %24s %7.2fx %14s %9.2f %9.2f %11d\n" "$name" "$lines" \
      "$(summary "$work/q" "$pause_seconds")" "$(summary "$work/b")" \
      "$(awk -v q="$(median_of "$work/q" "$pause_seconds")" -v b="$(median_of "$work/b")" 'BEGIN { print q / b }')" \
      "$(ratios "$work/q" "$work/b" "$pause_seconds")" \
      "$(awk -v k="$(largest_kb "$work/whole.reports")" 'BEGIN { print k / 1024 }')" \
      "$(awk -v k="$(largest_kb "$work/baseline.reports")" 'BEGIN { print k / 1024 }')" \
      "$(cat "$work/allocations")"
    rm -f "$work/screen" "$work/console" "$work/reference".* "$board"/B.* "$board/$name".ANS \
      "$board/$name".MON "$board/$name".ASC
  done
  echo
fi

if part batch; then
  echo "== Batch runs: seconds from start to exit, no terminal, against writes_only -s;"
  echo "   median (least-most) of $runs"
  printf "%-9s %9s %24s %24s %8s %14s %9s %9s\n" text lines "quillpost --batch" "writes_only -s" \
    ratio "pairs" "RSS q MiB" "RSS w MiB"
  for mib in $sizes; do
    name=$(make_text "$mib")
    lines=$(grep -c '' "$board/$name")
    # The bulletins whose bytes the yardstick writes again, under names of
    # its own beside them.
    (cd "$board" && "$program" --batch "$name")
    for suffix in "${suffixes[@]}"; do mv "$board/$name$suffix" "$work/reference$suffix"; done
    : >"$work/batch.reports"
    : >"$work/writes.reports"
    for ((i = 0; i < runs; ++i)); do
      "${pin[@]}" "$bin/pty_run" --pipe /dev/null /dev/null --dir "$board" -- "$program" --batch "$name" \
        >>"$work/batch.reports"
      "${pin[@]}" "$bin/pty_run" --pipe /dev/null /dev/null --dir "$board" -- "$work/writes_only" -s \
        "$work/reference.ANS" W.ANS "$work/reference.MON" W.MON "$work/reference.ASC" W.ASC \
        >>"$work/writes.reports"
    done
    field seconds "$work/batch.reports" >"$work/q"
    field seconds "$work/writes.reports" >"$work/w"
    printf "%-9s %9d %24s %24s %7.2fx %14s %9.2f %9.2f\n" "$name" "$lines" "$(summary "$work/q")" \
      "$(summary "$work/w")" \
      "$(awk -v q="$(median_of "$work/q")" -v w="$(median_of "$work/w")" 'BEGIN { print q / w }')" \
      "$(ratios "$work/q" "$work/w")" \
      "$(awk -v k="$(largest_kb "$work/batch.reports")" 'BEGIN { print k / 1024 }')" \
      "$(awk -v k="$(largest_kb "$work/writes.reports")" 'BEGIN { print k / 1024 }')"
    rm -f "$work/reference".* "$board"/W.* "$board/$name".ANS "$board/$name".MON "$board/$name".ASC
  done
  echo
fi

if part i486; then
  if [ -x "$build/quillpost286" ] && command -v qemu-i386 >/dev/null; then
    echo "== quillpost286 --batch under qemu-i386 -cpu 486: seconds, median (least-most) of $runs"
    for mib in $sizes; do
      name=$(make_text "$mib")
      : >"$work/i486.reports"
      for ((i = 0; i < runs; ++i)); do
        "${pin[@]}" "$bin/pty_run" --pipe /dev/null /dev/null --dir "$board" -- qemu-i386 -cpu 486 \
          "$build/quillpost286" --batch "$name" >>"$work/i486.reports"
      done
      field seconds "$work/i486.reports" >"$work/q"
      printf "%-9s %24s   RSS %.2f MiB (the emulator's)\n" "$name" "$(summary "$work/q")" \
        "$(awk -v k="$(largest_kb "$work/i486.reports")" 'BEGIN { print k / 1024 }')"
      rm -f "$board/$name".ANS "$board/$name".MON "$board/$name".ASC
    done
  else
    echo "== quillpost286: not built here, or no qemu-i386; left out"
  fi
  echo
fi

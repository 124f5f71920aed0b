# Benchmarks: the per-line path stage by stage (Google Benchmark), and the
# tools of the whole-run and batch benchmarks that tools/bench.sh drives
# against the yardsticks of ../shared/bench. None of them is a ctest test, so
# the test run's time stays as it is.
#
# Built by default wherever Google Benchmark is installed; -DQUILL_BUILD_BENCHMARKS=OFF
# leaves them out, and ON insists on the library.
find_package(benchmark QUIET)
option(QUILL_BUILD_BENCHMARKS "Build the per-line benchmark and the whole-run benchmark tools"
       ${benchmark_FOUND})
if(NOT QUILL_BUILD_BENCHMARKS)
  return()
endif()
find_package(benchmark REQUIRED)
# The allocation counters replace malloc, which a sanitizer runtime owns; and
# timings of an instrumented build would mean nothing.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
  message(STATUS "Benchmarks left out of the sanitizer build")
  return()
endif()

set(QUILL_BENCH_DIR ${PROJECT_BINARY_DIR}/bench)

add_executable(composer_bench ${PROJECT_SOURCE_DIR}/bench/composer_bench.cc
                              ${PROJECT_SOURCE_DIR}/bench/allocation_count.cc)
target_link_libraries(composer_bench PRIVATE quillcore quilltesting benchmark::benchmark)

add_executable(pty_run ${PROJECT_SOURCE_DIR}/bench/pty_run.cc)
target_link_libraries(pty_run PRIVATE util)

add_executable(make_source ${PROJECT_SOURCE_DIR}/bench/make_source.cc)

# Preloaded into the program to count its heap allocations over a run.
add_library(allocation_count_preload SHARED ${PROJECT_SOURCE_DIR}/bench/allocation_count.cc
                                            ${PROJECT_SOURCE_DIR}/bench/allocation_count_report.cc)

foreach(target composer_bench pty_run make_source allocation_count_preload)
  target_link_libraries(${target} PRIVATE quill_warnings)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QUILL_BENCH_DIR}
                                             LIBRARY_OUTPUT_DIRECTORY ${QUILL_BENCH_DIR})
endforeach()

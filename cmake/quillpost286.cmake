# quillpost286: the same sources built for the i486, the oldest x86 that Linux
# still runs on. Every instruction in the executable must exist there, its C
# library's included, so nothing of the distribution's 32-bit runtime is linked:
# Debian builds its i386 glibc, libstdc++ and libgcc for the i686 (CMOV, SSE
# string functions chosen at run time, ENDBR32). Instead:
#   - the C library is musl, built here from Debian's source of it (unpacked
#     by tools/install_packages.sh) for -march=i486, static only;
#   - C++ is libstdc++'s headers alone, with no exceptions, no RTTI and no
#     thread-safe statics, so that nothing of its compiled library is needed;
#   - the 64-bit division helpers come from compiler-rt's hand-written i386
#     builtins, the start-up objects from musl and compiler-rt;
#   - -fcf-protection=none, since an ENDBR32 faults on a 486.
# tools/check_i486.sh proves the result instruction by instruction (the test
# quillpost286.I486Instructions), and the end-to-end tests run it under
# qemu-i386 -cpu 486 through the launcher quillpost286-on-486; tests/pc boots
# it on a 486 PC.
#
# It is built where its parts are: musl's source, a g++ that makes 32-bit
# programs (Debian's g++-multilib) and compiler-rt's i386 builtins. Where one
# is missing, configure says so in one line and goes on without it.
#
# The unit tests for 32 bits (unit_tests286) are the same core sources built
# with the same code generation flags by g++ -m32 -march=i486, but on
# Debian's 32-bit glibc and libstdc++, which GoogleTest needs: they run
# natively, since those libraries are built for the i686 and would fault on
# an emulated 486. What they test, the core, is checked to be i486 code.

set(QUILL_MUSL_SOURCE /usr/src/quillpost-musl CACHE PATH
    "Debian's musl source, unpacked by tools/install_packages.sh")
set(QUILL_286_BUILTINS "" CACHE FILEPATH
    "compiler-rt's builtins for i386 (libclang_rt.builtins-i386.a); looked for when empty")
set(QUILL_286_PROBE_FLAGS "" CACHE STRING
    "Flags added to the check that the compiler makes 32-bit programs")
option(QUILL_BUILD_286 "Build quillpost286 for the i486 where its parts are there" ON)

# --- What the build takes from the system --------------------------------------
set(QUILL_286_MISSING)
if(NOT QUILL_BUILD_286)
  list(APPEND QUILL_286_MISSING "QUILL_BUILD_286 is OFF")
endif()
if(QUILL_BUILD_286 AND (NOT EXISTS ${QUILL_MUSL_SOURCE}/configure
                        OR NOT EXISTS ${QUILL_MUSL_SOURCE}/VERSION))
  list(APPEND QUILL_286_MISSING "no musl source in ${QUILL_MUSL_SOURCE}")
endif()

# A small program built and linked for 32 bits: it needs the 32-bit C and C++
# headers and libraries, as the unit tests for 32 bits do. The header folders
# that g++ searches for -m32 are those quillpost286 takes libstdc++'s from.
if(QUILL_BUILD_286)
  set(probe ${PROJECT_BINARY_DIR}/CMakeFiles/quill_m32_probe)
  file(WRITE ${probe}.cc "#include <cstdio>\nint main() { std::puts(\"32\"); }\n")
  separate_arguments(QUILL_286_PROBE_LIST UNIX_COMMAND "${QUILL_286_PROBE_FLAGS}")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -march=i486 ${QUILL_286_PROBE_LIST} ${probe}.cc
                          -o ${probe}
                  RESULT_VARIABLE QUILL_286_M32 OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 ${QUILL_286_PROBE_LIST} -xc++ -E -v /dev/null
                  OUTPUT_QUIET ERROR_VARIABLE QUILL_286_SEARCH)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND QUILL_286_MISSING "the compiler is ${CMAKE_CXX_COMPILER_ID}, not g++")
  elseif(NOT QUILL_286_M32 EQUAL 0 OR NOT QUILL_286_SEARCH MATCHES "/c\\+\\+/[0-9]+/32")
    list(APPEND QUILL_286_MISSING "g++ cannot make 32-bit programs")
  endif()
endif()

# compiler-rt's builtins for i386, where clang says they are or else in the
# newest LLVM folder that has them.
if(QUILL_BUILD_286 AND NOT QUILL_286_BUILTINS)
  find_program(QUILL_CLANG NAMES clang)
  if(QUILL_CLANG)
    execute_process(COMMAND ${QUILL_CLANG} --target=i386-linux-gnu --rtlib=compiler-rt
                            -print-libgcc-file-name
                    OUTPUT_VARIABLE QUILL_286_FOUND OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT EXISTS "${QUILL_286_FOUND}")
    file(GLOB QUILL_286_FOUND /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.builtins-i386.a)
    list(SORT QUILL_286_FOUND COMPARE NATURAL ORDER DESCENDING)
    list(POP_FRONT QUILL_286_FOUND QUILL_286_FOUND)
  endif()
  if(EXISTS "${QUILL_286_FOUND}")
    set(QUILL_286_BUILTINS ${QUILL_286_FOUND} CACHE FILEPATH
        "compiler-rt's builtins for i386 (libclang_rt.builtins-i386.a); looked for when empty" FORCE)
  endif()
endif()
if(QUILL_BUILD_286)
  get_filename_component(QUILL_286_RT_DIR "${QUILL_286_BUILTINS}" DIRECTORY)
  if(NOT EXISTS "${QUILL_286_BUILTINS}" OR NOT EXISTS ${QUILL_286_RT_DIR}/clang_rt.crtbegin-i386.o)
    list(APPEND QUILL_286_MISSING "no compiler-rt builtins for i386")
  endif()
endif()

if(QUILL_286_MISSING)
  list(JOIN QUILL_286_MISSING ", " QUILL_286_MISSING)
  # The line cmake --install and cpack repeat.
  set(QUILL_286_LEFT_OUT "quillpost286 left out: ${QUILL_286_MISSING}")
  if(QUILL_BUILD_286)
    string(APPEND QUILL_286_LEFT_OUT "; `bash tools/install_packages.sh quillpost286` installs what it needs")
  endif()
  message(STATUS "${QUILL_286_LEFT_OUT}")
  if(QUILL_BUILD_TESTS)
    foreach(tier i486 pc package)
      quill_tier_off(${tier} "no quillpost286")
    endforeach()
  endif()
  return()
endif()

file(STRINGS ${QUILL_MUSL_SOURCE}/VERSION QUILL_MUSL_VERSION LIMIT_COUNT 1)
set(QUILL_MUSL_PACKAGE ${QUILL_MUSL_VERSION})
if(EXISTS ${QUILL_MUSL_SOURCE}/.debian-version)
  file(STRINGS ${QUILL_MUSL_SOURCE}/.debian-version QUILL_MUSL_PACKAGE LIMIT_COUNT 1)
endif()

# libstdc++'s header folders, as g++ itself searches them for -m32; gcc's own
# folder (stddef.h, the intrinsics) comes after musl's, as musl wants.
string(REGEX MATCHALL "\n +[^\n]*/c\\+\\+/[^\n]*" QUILL_286_CXX_INCLUDES "${QUILL_286_SEARCH}")
list(TRANSFORM QUILL_286_CXX_INCLUDES STRIP)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -print-file-name=include
                OUTPUT_VARIABLE QUILL_286_GCC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
# The C compiler of the same version builds musl.
string(REGEX MATCH "^[0-9]+" QUILL_286_GCC_MAJOR ${CMAKE_CXX_COMPILER_VERSION})
find_program(QUILL_286_CC NAMES gcc-${QUILL_286_GCC_MAJOR} gcc REQUIRED)

# --- musl ----------------------------------------------------------------------
# Built once per version into the build folder (a few seconds); a new Debian
# version of the source gets a folder of its own and so a new build.
set(QUILL_286_FLAGS -m32 -march=i486 -fcf-protection=none)
set(QUILL_MUSL_DIR ${PROJECT_BINARY_DIR}/musl-${QUILL_MUSL_PACKAGE})
set(QUILL_MUSL ${QUILL_MUSL_DIR}/install)
if(CMAKE_GENERATOR MATCHES "Make")
  set(QUILL_MUSL_MAKE "$(MAKE)")
else()
  cmake_host_system_information(RESULT QUILL_MUSL_JOBS QUERY NUMBER_OF_LOGICAL_CORES)
  set(QUILL_MUSL_MAKE make -j${QUILL_MUSL_JOBS})
endif()
list(JOIN QUILL_286_FLAGS " " QUILL_MUSL_CFLAGS)
include(ExternalProject)
ExternalProject_Add(musl286
  SOURCE_DIR ${QUILL_MUSL_SOURCE}
  PREFIX ${QUILL_MUSL_DIR}
  INSTALL_DIR ${QUILL_MUSL}
  # Its own optimisation settings (-Os, -O2 for the hot parts) are kept; an
  # empty LIBCC keeps libgcc out of it.
  CONFIGURE_COMMAND <SOURCE_DIR>/configure --target=i386 --prefix=<INSTALL_DIR> --disable-shared
                    CC=${QUILL_286_CC} AR=ar RANLIB=ranlib "CFLAGS=${QUILL_MUSL_CFLAGS}" LIBCC=
  BUILD_COMMAND ${QUILL_MUSL_MAKE}
  INSTALL_COMMAND ${QUILL_MUSL_MAKE} install-headers install-libs
  BUILD_BYPRODUCTS ${QUILL_MUSL}/lib/libc.a ${QUILL_MUSL}/lib/crt1.o ${QUILL_MUSL}/lib/crti.o
                   ${QUILL_MUSL}/lib/crtn.o
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

# --- The target that everything compiled or linked for the i486 uses --------
# quill_i486: libstdc++'s headers on musl's. The C++ headers come before the C
# library's, whose names they reach with #include_next.
# A target may ask for another -march through its QUILL_MARCH property: the
# check's own test builds a program for the i686 that way.
set(QUILL_286_COMPILE
  -m32 -march=$<IF:$<BOOL:$<TARGET_PROPERTY:QUILL_MARCH>>,$<TARGET_PROPERTY:QUILL_MARCH>,i486>
  -fcf-protection=none -fno-pie
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  # Nothing here unwinds, so the unwind tables would be dead weight.
  -fno-asynchronous-unwind-tables -fno-unwind-tables
  -nostdinc)
set(QUILL_286_C_INCLUDES "SHELL:-isystem ${QUILL_MUSL}/include" "SHELL:-isystem ${QUILL_286_GCC_INCLUDE}")
# The start-up objects and libraries in the order the static link needs.
# LINK_OPTIONS come before the program's objects, the libraries after them;
# musl and the builtins need each other (__udivdi3 one way, __stack_chk_fail
# the other), hence the group.
set(QUILL_286_LINK_OPTIONS -m32 -static -no-pie -nostdlib
    ${QUILL_MUSL}/lib/crt1.o ${QUILL_MUSL}/lib/crti.o ${QUILL_286_RT_DIR}/clang_rt.crtbegin-i386.o)
set(QUILL_286_LINK_END ${QUILL_286_RT_DIR}/clang_rt.crtend-i386.o ${QUILL_MUSL}/lib/crtn.o)

add_library(quill_i486 INTERFACE)
add_dependencies(quill_i486 musl286)
list(TRANSFORM QUILL_286_CXX_INCLUDES PREPEND "SHELL:-isystem " OUTPUT_VARIABLE QUILL_286_ISYSTEM)
target_compile_options(quill_i486 INTERFACE ${QUILL_286_COMPILE} ${QUILL_286_ISYSTEM}
  ${QUILL_286_C_INCLUDES} "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/i486/libstdcxx_on_musl.h")
target_compile_definitions(quill_i486 INTERFACE QUILL_C_LIBRARY="musl ${QUILL_MUSL_PACKAGE}")
target_link_options(quill_i486 INTERFACE ${QUILL_286_LINK_OPTIONS})
target_link_libraries(quill_i486 INTERFACE
  "$<LINK_GROUP:RESCAN,${QUILL_MUSL}/lib/libc.a,${QUILL_286_BUILTINS}>" ${QUILL_286_LINK_END})

# --- quillpost286 --------------------------------------------------------------
add_library(quillcore286 STATIC ${QUILL_CORE_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/i486/throw_helpers.cc
                               ${PROJECT_SOURCE_DIR}/cmake/i486/time64_first.cc)
target_include_directories(quillcore286 PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(quillcore286 PUBLIC quill_i486 PRIVATE quill_warnings)

add_executable(quillpost286 ${QUILL_MAIN})
target_link_libraries(quillpost286 PRIVATE quillcore286 quill_warnings)
set_target_properties(quillpost286 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# A launcher beside it runs it on an emulated i486 (Debian's qemu-user): the
# end-to-end tests start it in place of the program, and so can anyone.
find_program(QUILL_QEMU_I386 NAMES qemu-i386)
find_program(QUILL_OBJDUMP NAMES objdump)
set(QUILL_286_LAUNCHER ${PROJECT_BINARY_DIR}/quillpost286-on-486)
if(QUILL_QEMU_I386)
  file(GENERATE OUTPUT ${QUILL_286_LAUNCHER}
       CONTENT "#!/bin/sh\n# quillpost286 on an emulated i486.\nexec ${QUILL_QEMU_I386} -cpu 486 $<TARGET_FILE:quillpost286> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
endif()

if(NOT QUILL_BUILD_TESTS)
  return()
endif()

# --- The unit tests for 32 bits ----------------------------------------------
# The installed GoogleTest is 64-bit only; its sources build a 32-bit copy.
# Everything in this program takes quillpost286's code generation flags, so
# that the core compiles as it does in the program; only the C and C++
# libraries differ.
find_path(QUILL_GTEST_SOURCE NAMES src/gtest-all.cc PATHS /usr/src/googletest
          PATH_SUFFIXES googletest NO_DEFAULT_PATH)
if(QUILL_GTEST_SOURCE AND GTest_FOUND)
  add_library(quill_m32 INTERFACE)
  target_compile_options(quill_m32 INTERFACE -m32 -march=i486 -fcf-protection=none -fno-pie
                                             -fno-exceptions -fno-rtti -fno-threadsafe-statics)
  target_link_options(quill_m32 INTERFACE -m32 -no-pie -static-libstdc++ -static-libgcc)

  add_library(gtest286 STATIC ${QUILL_GTEST_SOURCE}/src/gtest-all.cc
                              ${QUILL_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(gtest286 SYSTEM PUBLIC ${QUILL_GTEST_SOURCE}/include
                             PRIVATE ${QUILL_GTEST_SOURCE})
  target_link_libraries(gtest286 PUBLIC quill_m32)

  add_library(quillcore286u STATIC ${QUILL_CORE_SOURCES})
  target_include_directories(quillcore286u PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(quillcore286u PUBLIC QUILL_C_LIBRARY="${QUILL_GLIBC_VERSION}")
  target_link_libraries(quillcore286u PUBLIC quill_m32 PRIVATE quill_warnings)

  add_executable(unit_tests286 ${QUILL_UNIT_TESTS})
  target_link_libraries(unit_tests286 PRIVATE quillcore286u quilltesting quill_warnings gtest286)
  gtest_discover_tests(unit_tests286 DISCOVERY_TIMEOUT 120 TEST_PREFIX "286."
                       TEST_LIST QUILL_UNIT286_TESTS)
  quill_label_discovered(QUILL_UNIT286_TESTS unit i486)
  if(QUILL_OBJDUMP)
    # The code under test is i486 code, whatever the libraries around it.
    add_test(NAME unit_tests286.CoreI486Instructions
             COMMAND ${PROJECT_SOURCE_DIR}/tools/check_i486.sh $<TARGET_FILE:quillcore286u>
                     ${QUILL_OBJDUMP})
    set_tests_properties(unit_tests286.CoreI486Instructions PROPERTIES LABELS "unit;i486")
  endif()
endif()

# --- The i486 tier -------------------------------------------------------------
quill_missing_parts(QUILL_I486_MISSING qemu-i386 QUILL_QEMU_I386 objdump QUILL_OBJDUMP)
if(QUILL_I486_MISSING)
  quill_tier_off(i486 ${QUILL_I486_MISSING})
  return()
endif()
set(QUILL_TIER_I486 ON)

# Every instruction of quillpost286 exists on an i486.
add_test(NAME quillpost286.I486Instructions
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check_i486.sh $<TARGET_FILE:quillpost286> ${QUILL_OBJDUMP})

# The toolchain on its own, with a small program built for the i486 and once
# more for the i686: the first runs on the emulated 486 and passes the check;
# the second is caught by the check and faults on the emulated 486.
set(QUILL_PROBE ${PROJECT_SOURCE_DIR}/tests/i486/toolchain_probe.cc)
add_executable(toolchain_probe486 ${QUILL_PROBE})
add_executable(toolchain_probe686 ${QUILL_PROBE})
set_target_properties(toolchain_probe686 PROPERTIES QUILL_MARCH i686)
foreach(probe toolchain_probe486 toolchain_probe686)
  target_link_libraries(${probe} PRIVATE quill_i486 quill_warnings)
endforeach()
add_test(NAME i486.ProbeInstructions
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check_i486.sh $<TARGET_FILE:toolchain_probe486> ${QUILL_OBJDUMP})
add_test(NAME i486.CheckCatchesI686
         COMMAND ${PROJECT_SOURCE_DIR}/tools/check_i486.sh $<TARGET_FILE:toolchain_probe686> ${QUILL_OBJDUMP})
set_tests_properties(i486.CheckCatchesI686 PROPERTIES
  PASS_REGULAR_EXPRESSION "cmov[a-z]+ +[^ ]+ in [(]anonymous namespace[)]::Smaller")
add_test(NAME i486.ProbeRunsOn486 COMMAND ${QUILL_QEMU_I386} -cpu 486 $<TARGET_FILE:toolchain_probe486> probe)
set_tests_properties(i486.ProbeRunsOn486 PROPERTIES PASS_REGULAR_EXPRESSION
  "^constructed\ndivision 1543209862654 2\ndate 2040-01-01\nargument probe smaller 2\nstat 1\ndestroyed\n$")
# qemu ends itself with the program's SIGILL, which the shell sees as 128 + 4.
add_test(NAME i486.I686ProbeFaultsOn486
         COMMAND sh -c "${QUILL_QEMU_I386} -cpu 486 \"$1\" 2>/dev/null; test $? -eq 132" sh
                 $<TARGET_FILE:toolchain_probe686>)
set_tests_properties(quillpost286.I486Instructions i486.ProbeInstructions i486.CheckCatchesI686
                     i486.ProbeRunsOn486 i486.I686ProbeFaultsOn486 PROPERTIES LABELS i486)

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
# qemu-i386 -cpu 486 through the launcher quillpost286-on-486.
#
# The unit tests for the i486 (unit_tests286) need a compiled C++ library for
# GoogleTest, and a test program cannot mix two of them, so that build takes
# libc++ and libc++abi, made here from Debian's LLVM source for the same
# target (no exceptions, static), with GoogleTest on them: the same core
# sources with the same flags, against libc++'s headers in place of
# libstdc++'s. They run under qemu-i386 -cpu 486 as well.

set(QUILL_MUSL_SOURCE /usr/src/quillpost-musl CACHE PATH
    "Debian's musl source, unpacked by tools/install_packages.sh")
set(QUILL_LIBCXX_SOURCE /usr/src/quillpost-libcxx CACHE PATH
    "libc++ and libc++abi of Debian's LLVM source, unpacked by tools/install_packages.sh")

# A 32-bit libstdc++ header tree comes with g++-multilib; without it there is
# no quillpost286 by default.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -m32 -xc++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE QUILL_286_SEARCH RESULT_VARIABLE QUILL_286_M32)
set(QUILL_286_DEFAULT OFF)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND QUILL_286_M32 EQUAL 0
   AND QUILL_286_SEARCH MATCHES "/c\\+\\+/[0-9]+/32")
  set(QUILL_286_DEFAULT ON)
endif()
option(QUILL_BUILD_286 "Build quillpost286 for the i486 (needs g++-multilib and musl's source)"
       ${QUILL_286_DEFAULT})
if(NOT QUILL_BUILD_286)
  return()
endif()

# --- What the build takes from the system --------------------------------------
if(NOT EXISTS ${QUILL_MUSL_SOURCE}/configure OR NOT EXISTS ${QUILL_MUSL_SOURCE}/VERSION)
  message(FATAL_ERROR "No musl source in ${QUILL_MUSL_SOURCE}: run tools/install_packages.sh "
                      "(or configure with -DQUILL_BUILD_286=OFF)")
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

file(GLOB QUILL_286_BUILTINS /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.builtins-i386.a)
list(GET QUILL_286_BUILTINS 0 QUILL_286_BUILTINS)
if(NOT EXISTS "${QUILL_286_BUILTINS}")
  message(FATAL_ERROR "No libclang_rt.builtins-i386.a: install libclang-rt-14-dev")
endif()
get_filename_component(QUILL_286_RT_DIR ${QUILL_286_BUILTINS} DIRECTORY)

find_program(QUILL_OBJDUMP NAMES objdump REQUIRED)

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

# --- The targets: everything that compiles or links for the i486 uses one ----
# quill_i486 with libstdc++'s headers (the program), quill_i486_libcxx with
# libc++'s (the unit tests). The C++ headers come before the C library's,
# whose names they reach with #include_next.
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
find_program(QUILL_QEMU_I386 NAMES qemu-i386 PATHS /usr/bin NO_DEFAULT_PATH)
set(QUILL_286_LAUNCHER ${PROJECT_BINARY_DIR}/quillpost286-on-486)
if(QUILL_QEMU_I386)
  file(GENERATE OUTPUT ${QUILL_286_LAUNCHER}
       CONTENT "#!/bin/sh\n# quillpost286 on an emulated i486.\nexec ${QUILL_QEMU_I386} -cpu 486 $<TARGET_FILE:quillpost286> \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
elseif(QUILL_BUILD_TESTS)
  message(FATAL_ERROR "No qemu-i386 to run quillpost286's tests on an i486: install qemu-user")
endif()

if(QUILL_BUILD_TESTS)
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
endif()

if(QUILL_BUILD_TESTS)
  # --- libc++ and libc++abi for the i486 ---------------------------------------
  # Built once per version into the build folder (about a minute on one core),
  # by LLVM's runtimes build with the i486 flags and musl's headers; the
  # try-compiles make static libraries only, as nothing links before musl's
  # start-up objects are given.
  if(NOT EXISTS ${QUILL_LIBCXX_SOURCE}/runtimes/CMakeLists.txt
     OR NOT EXISTS ${QUILL_LIBCXX_SOURCE}/.debian-version)
    message(FATAL_ERROR "No libc++ source in ${QUILL_LIBCXX_SOURCE}: run tools/install_packages.sh "
                        "(or configure with -DQUILL_BUILD_286=OFF)")
  endif()
  file(STRINGS ${QUILL_LIBCXX_SOURCE}/.debian-version QUILL_LIBCXX_PACKAGE LIMIT_COUNT 1)
  string(REGEX REPLACE "^([0-9]+:)?([^ ]+).*" "\\2" QUILL_LIBCXX_PACKAGE "${QUILL_LIBCXX_PACKAGE}")
  set(QUILL_LIBCXX_DIR ${PROJECT_BINARY_DIR}/libcxx-${QUILL_LIBCXX_PACKAGE})
  set(QUILL_LIBCXX ${QUILL_LIBCXX_DIR}/install)
  # libc++ reaches the kernel's headers (the futex of its atomic waits), which
  # musl leaves to the system: only those folders are added, after musl's.
  set(QUILL_KERNEL_HEADERS ${QUILL_LIBCXX_DIR}/kernel-headers)
  file(MAKE_DIRECTORY ${QUILL_KERNEL_HEADERS})
  foreach(folder linux asm asm-generic)
    file(CREATE_LINK /usr/include/${folder} ${QUILL_KERNEL_HEADERS}/${folder} SYMBOLIC)
  endforeach()
  set(QUILL_LIBCXX_FLAGS -m32 -march=i486 -fcf-protection=none -fno-pie -nostdinc
      -isystem ${QUILL_MUSL}/include -isystem ${QUILL_286_GCC_INCLUDE}
      -idirafter ${QUILL_KERNEL_HEADERS})
  list(JOIN QUILL_LIBCXX_FLAGS " " QUILL_LIBCXX_FLAGS)
  ExternalProject_Add(libcxx286
    SOURCE_DIR ${QUILL_LIBCXX_SOURCE}/runtimes
    PREFIX ${QUILL_LIBCXX_DIR}
    INSTALL_DIR ${QUILL_LIBCXX}
    DEPENDS musl286
    LIST_SEPARATOR |
    CMAKE_ARGS
      -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
      -DCMAKE_C_COMPILER=${QUILL_286_CC}
      -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
      -DCMAKE_C_FLAGS=${QUILL_LIBCXX_FLAGS}
      -DCMAKE_CXX_FLAGS=${QUILL_LIBCXX_FLAGS}
      -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY
      -DLLVM_ENABLE_RUNTIMES=libcxx|libcxxabi
      -DLLVM_INCLUDE_TESTS=OFF
      -DLIBCXX_INCLUDE_TESTS=OFF -DLIBCXXABI_INCLUDE_TESTS=OFF
      -DLIBCXX_INCLUDE_BENCHMARKS=OFF -DLIBCXX_INCLUDE_DOCS=OFF
      -DLIBCXX_HAS_MUSL_LIBC=ON
      -DLIBCXX_ENABLE_SHARED=OFF -DLIBCXXABI_ENABLE_SHARED=OFF
      -DLIBCXX_ENABLE_EXCEPTIONS=OFF -DLIBCXXABI_ENABLE_EXCEPTIONS=OFF
      -DLIBCXX_CXX_ABI=libcxxabi -DLIBCXX_ENABLE_STATIC_ABI_LIBRARY=OFF
      -DLIBCXXABI_USE_LLVM_UNWINDER=OFF
    BUILD_BYPRODUCTS ${QUILL_LIBCXX}/lib/libc++.a ${QUILL_LIBCXX}/lib/libc++abi.a
    LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)

  add_library(quill_i486_libcxx INTERFACE)
  add_dependencies(quill_i486_libcxx musl286 libcxx286)
  target_compile_options(quill_i486_libcxx INTERFACE ${QUILL_286_COMPILE}
    "SHELL:-isystem ${QUILL_LIBCXX}/include/c++/v1" ${QUILL_286_C_INCLUDES})
  target_compile_definitions(quill_i486_libcxx INTERFACE QUILL_C_LIBRARY="musl ${QUILL_MUSL_PACKAGE}")
  target_link_options(quill_i486_libcxx INTERFACE ${QUILL_286_LINK_OPTIONS})
  target_link_libraries(quill_i486_libcxx INTERFACE
    "$<LINK_GROUP:RESCAN,${QUILL_LIBCXX}/lib/libc++.a,${QUILL_LIBCXX}/lib/libc++abi.a,${QUILL_MUSL}/lib/libc.a,${QUILL_286_BUILTINS}>"
    ${QUILL_286_LINK_END})

  # --- GoogleTest and the unit tests for the i486 -------------------------------
  # The installed GoogleTest is 64-bit only; its sources build this copy.
  set(QUILL_GTEST_SOURCE /usr/src/googletest/googletest)
  add_library(gtest286 STATIC ${QUILL_GTEST_SOURCE}/src/gtest-all.cc
                              ${QUILL_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(gtest286 SYSTEM PUBLIC ${QUILL_GTEST_SOURCE}/include
                             PRIVATE ${QUILL_GTEST_SOURCE})
  target_link_libraries(gtest286 PUBLIC quill_i486_libcxx)

  add_library(quillcore286u STATIC ${QUILL_CORE_SOURCES})
  target_include_directories(quillcore286u PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(quillcore286u PUBLIC quill_i486_libcxx PRIVATE quill_warnings)

  add_executable(unit_tests286 ${QUILL_UNIT_TESTS})
  target_link_libraries(unit_tests286 PRIVATE quillcore286u quilltesting quill_warnings gtest286)
  # Listed and run on the emulated i486, as quillpost286 is.
  set_target_properties(unit_tests286 PROPERTIES CROSSCOMPILING_EMULATOR "${QUILL_QEMU_I386};-cpu;486")
  gtest_discover_tests(unit_tests286 DISCOVERY_TIMEOUT 120 TEST_PREFIX "286.")
  add_test(NAME unit_tests286.I486Instructions
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check_i486.sh $<TARGET_FILE:unit_tests286> ${QUILL_OBJDUMP})
endif()

# End-to-end tests: every executable runs in a pseudo-terminal read through
# libvterm. quillpost runs under libfaketime, so that the clock is pinned and
# the pauses are short; quillpost286 is static and runs on an emulated i486,
# so it runs on the real clock with its pauses at full length, which the
# harness allows for (the date after 2038 reaches it through the emulator,
# which reads the clock through the host's C library). Its runs need the i486
# tier's emulator as well, and carry both labels.
if(NOT QUILL_BUILD_TESTS)
  return()
endif()

find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VTERM IMPORTED_TARGET vterm)
endif()
quill_missing_parts(QUILL_E2E_MISSING libvterm VTERM_FOUND libfaketime QUILL_FAKETIME_LIBRARY)
if(QUILL_E2E_MISSING)
  quill_tier_off(e2e ${QUILL_E2E_MISSING})
  return()
endif()

file(GLOB QUILL_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cc
     ${CMAKE_CURRENT_LIST_DIR}/harness/*.cc)
add_executable(e2e_tests ${QUILL_E2E_SOURCES})
# The core library and the unit tests' helpers (the escape macros, the strings,
# the check of what a terminal is sent) serve these tests too.
target_link_libraries(e2e_tests PRIVATE quillcore quilltesting quill_warnings PkgConfig::VTERM util
                                        GTest::gtest GTest::gtest_main)
# Memcheck cannot run a program that carries a sanitizer runtime.
if(CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  target_compile_definitions(e2e_tests PRIVATE QUILL_SANITIZED=1)
endif()
# Each executable's C library as the build names it, which --version must say.
target_compile_definitions(e2e_tests PRIVATE
  QUILL_E2E_FAKETIME_LIBRARY="${QUILL_FAKETIME_LIBRARY}"
  QUILL_E2E_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/fixtures"
  QUILL_E2E_QUILLPOST="$<TARGET_FILE:quillpost>"
  QUILL_E2E_C_LIBRARY="${QUILL_GLIBC_VERSION}")
add_dependencies(e2e_tests quillpost)
if(QUILL_TIER_I486)
  target_compile_definitions(e2e_tests PRIVATE
    QUILL_E2E_QUILLPOST286="$<TARGET_FILE:quillpost286>"
    QUILL_E2E_QUILLPOST286_LAUNCHER="${QUILL_286_LAUNCHER}"
    QUILL_E2E_C_LIBRARY286="musl ${QUILL_MUSL_PACKAGE}")
  add_dependencies(e2e_tests quillpost286)
endif()
# A test of several real-clock runs sleeps through the title and a closing
# pause in each; the runs mostly sleep, so many tests share a core well.
gtest_discover_tests(e2e_tests TEST_PREFIX e2e. TEST_FILTER "-*quillpost286*" DISCOVERY_TIMEOUT 60
                     PROPERTIES TIMEOUT 120 LABELS e2e)
if(QUILL_TIER_I486)
  gtest_discover_tests(e2e_tests TEST_PREFIX e2e. TEST_FILTER "*quillpost286*" DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 TEST_LIST QUILL_E2E286_TESTS)
  quill_label_discovered(QUILL_E2E286_TESTS e2e i486)
endif()

# The tests come in tiers by what they need, each a ctest label:
#   unit     GoogleTest: the unit tests (64-bit, and 32-bit where g++ makes
#            32-bit programs)
#   e2e      libvterm and libfaketime: the executables in a pseudo-terminal
#   xterm    Xvfb, xterm, DejaVu Sans Mono, the X and PNG libraries
#   i486     quillpost286, qemu-i386 and objdump: the i486 build's checks
#            and its runs on an emulated i486
#   pc       quillpost286, qemu-system-i386, Debian's linux-source and the
#            kernel's build tools: quillpost286 on a 486 PC's text console
#   package  quillpost286, dpkg-deb and lintian: the Debian package
# Each tier is on when its parts are there; configure names the tiers that
# are off, and why, in one line. QUILL_REQUIRE_ALL_TIERS (tools/test.sh)
# turns that line into an error.

option(QUILL_REQUIRE_ALL_TIERS "Fail the configuration when a test tier is off" OFF)

# quill_tier_off(TIER REASON...): TIER's tests are left out for REASON.
function(quill_tier_off tier)
  list(JOIN ARGN ", " reason)
  set_property(GLOBAL APPEND PROPERTY QUILL_TIERS_OFF "${tier} (${reason})")
  set_property(GLOBAL APPEND PROPERTY QUILL_TIER_NAMES_OFF ${tier})
endfunction()

# quill_missing_parts(OUT NAME VARIABLE [NAME VARIABLE]...): in OUT, "no
# NAME" for each part whose VARIABLE is false (a find_* result, a *_FOUND).
function(quill_missing_parts out)
  set(missing)
  set(parts ${ARGN})
  list(LENGTH parts count)
  math(EXPR last "${count} - 1")
  foreach(at RANGE 0 ${last} 2)
    math(EXPR variableAt "${at} + 1")
    list(GET parts ${at} name)
    list(GET parts ${variableAt} variable)
    if(NOT ${variable})
      list(APPEND missing "no ${name}")
    endif()
  endforeach()
  set(${out} ${missing} PARENT_SCOPE)
endfunction()

# quill_report_tiers(): the one line about the tiers that are off, or none.
function(quill_report_tiers)
  if(NOT $CACHE{QUILL_BUILD_TESTS})
    return()
  endif()
  # ("off" would be read as the constant OFF.)
  get_property(tiersOff GLOBAL PROPERTY QUILL_TIERS_OFF)
  if(NOT tiersOff)
    message(STATUS "Test tiers: all on (unit e2e xterm i486 pc package)")
    return()
  endif()
  list(JOIN tiersOff "; " tiersOff)
  # tools/install_packages.sh has a group of the same name for each tier.
  get_property(names GLOBAL PROPERTY QUILL_TIER_NAMES_OFF)
  list(REMOVE_DUPLICATES names)
  list(JOIN names " " names)
  set(line "Test tiers off: ${tiersOff}; `bash tools/install_packages.sh ${names}` installs what they need")
  if(QUILL_REQUIRE_ALL_TIERS)
    message(FATAL_ERROR "${line}")
  endif()
  message(STATUS "${line}")
endfunction()

# quill_label_discovered(TEST_LIST LABEL...): the tests that
# gtest_discover_tests named in the variable TEST_LIST (its TEST_LIST option)
# carry every LABEL; its PROPERTIES option would split a list of labels into
# properties of their own.
function(quill_label_discovered list)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${list}_labels.cmake)
  file(WRITE ${file} "foreach(test IN LISTS ${list})
  set_tests_properties(\${test} PROPERTIES LABELS \"${ARGN}\")
endforeach()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

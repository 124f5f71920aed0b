# quillpost286: the same sources built for the oldest x86 instruction set that
# g++ targets (32-bit i386), linked statically so that it runs on any x86 Linux
# without 32-bit runtime libraries.

include(CheckCXXSourceCompiles)
set(QUILL_286_FLAGS -m32 -march=i386)
set(CMAKE_REQUIRED_FLAGS "-m32 -march=i386")
set(CMAKE_REQUIRED_LINK_OPTIONS -m32 -static)
check_cxx_source_compiles("#include <cstdio>\nint main() { std::puts(\"\"); }" QUILL_HAVE_M32)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

option(QUILL_BUILD_286 "Build quillpost286 (needs g++-multilib)" ${QUILL_HAVE_M32})
if(NOT QUILL_BUILD_286)
  return()
endif()

add_library(quillcore286 STATIC ${QUILL_CORE_SOURCES})
target_include_directories(quillcore286 PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(quillcore286 PUBLIC ${QUILL_286_FLAGS})
target_link_libraries(quillcore286 PRIVATE quill_warnings)
target_link_options(quillcore286 PUBLIC -m32 -static)

add_executable(quillpost286 ${QUILL_MAIN})
target_link_libraries(quillpost286 PRIVATE quillcore286 quill_warnings)
set_target_properties(quillpost286 PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

if(QUILL_BUILD_TESTS)
  # The installed GoogleTest is 64-bit only; its sources build the 32-bit copy.
  set(QUILL_GTEST_SOURCE /usr/src/googletest/googletest)
  add_library(gtest286 STATIC ${QUILL_GTEST_SOURCE}/src/gtest-all.cc
                              ${QUILL_GTEST_SOURCE}/src/gtest_main.cc)
  target_include_directories(gtest286 SYSTEM PUBLIC ${QUILL_GTEST_SOURCE}/include
                             PRIVATE ${QUILL_GTEST_SOURCE})
  target_compile_options(gtest286 PUBLIC ${QUILL_286_FLAGS})
  target_link_options(gtest286 PUBLIC -m32 -static)
  find_package(Threads REQUIRED)
  # i386 has no atomic add instruction; libatomic stands in for it.
  target_link_libraries(gtest286 PUBLIC Threads::Threads atomic)

  add_executable(unit_tests286 ${QUILL_UNIT_TESTS})
  target_link_libraries(unit_tests286 PRIVATE quillcore286 quilltesting quill_warnings gtest286)
  gtest_discover_tests(unit_tests286 DISCOVERY_TIMEOUT 60 TEST_PREFIX "286.")
endif()

# Debian's hardening flags (those dpkg-buildflags gives with hardening=+all)
# on the optimised builds of quillpost and its core library: stack
# protection, fortified library calls, PIE, and a relocation table made
# read-only at start-up. Each flag is used only where the toolchain accepts
# it. A Debug build is left alone, since _FORTIFY_SOURCE needs the optimiser
# and the sanitizer builds are Debug builds.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

option(QUILL_HARDENING "Build quillpost with Debian's hardening flags" ON)
if(NOT QUILL_HARDENING OR CMAKE_BUILD_TYPE STREQUAL "Debug")
  return()
endif()

set(QUILL_HARDENING_TARGETS quillcore quillpost)

check_cxx_compiler_flag(-fstack-protector-strong QUILL_HAVE_STACK_PROTECTOR_STRONG)
if(QUILL_HAVE_STACK_PROTECTOR_STRONG)
  foreach(target IN LISTS QUILL_HARDENING_TARGETS)
    target_compile_options(${target} PRIVATE -fstack-protector-strong)
  endforeach()
endif()

# -Wformat-security is ignored, with a warning, unless -Wformat is on.
set(CMAKE_REQUIRED_FLAGS -Wformat)
check_cxx_compiler_flag(-Werror=format-security QUILL_HAVE_FORMAT_SECURITY)
unset(CMAKE_REQUIRED_FLAGS)
if(QUILL_HAVE_FORMAT_SECURITY)
  foreach(target IN LISTS QUILL_HARDENING_TARGETS)
    target_compile_options(${target} PRIVATE -Wformat -Werror=format-security)
  endforeach()
endif()

# A compiler that fortifies by default would warn about a second definition.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  foreach(target IN LISTS QUILL_HARDENING_TARGETS)
    target_compile_options(${target} PRIVATE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endforeach()
endif()

# The core library is compiled as the executable's own code (-fPIE, not the
# -fPIC of a shared library).
check_pie_supported(LANGUAGES CXX)
if(CMAKE_CXX_LINK_PIE_SUPPORTED)
  set_target_properties(quillpost PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(quillcore PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
endif()

check_linker_flag(CXX "LINKER:-z,relro,-z,now" QUILL_HAVE_RELRO_NOW)
if(QUILL_HAVE_RELRO_NOW)
  target_link_options(quillpost PRIVATE "LINKER:-z,relro,-z,now")
endif()

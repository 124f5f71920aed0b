# Installation the Unix way: the executables in bin, the manual page in
# man1, the README and an example board under the package's doc folder, all
# placed by GNUInstallDirs so that `cmake --install --prefix` is honoured. The
# Debian package is built by CPack from the same rules.

include(GNUInstallDirs)

install(TARGETS quillpost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET quillpost286)
  install(TARGETS quillpost286 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Debian ships its manual pages compressed. gzip -n leaves the name and time
# stamp out of the stream, so the page, and the package, come out the same on
# every build.
set(QUILL_MAN_SOURCE ${PROJECT_SOURCE_DIR}/docs/quillpost.1)
set(QUILL_MAN_DIR ${PROJECT_BINARY_DIR}/man)
find_program(QUILL_GZIP gzip)
if(QUILL_GZIP)
  set(QUILL_MAN_PAGE ${QUILL_MAN_DIR}/quillpost.1.gz)
  add_custom_command(
    OUTPUT ${QUILL_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILL_MAN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${QUILL_MAN_SOURCE} ${QUILL_MAN_DIR}/quillpost.1
    COMMAND ${QUILL_GZIP} -9nf ${QUILL_MAN_DIR}/quillpost.1
    DEPENDS ${QUILL_MAN_SOURCE}
    COMMENT "Compressing the manual page"
    VERBATIM)
else()
  set(QUILL_MAN_PAGE ${QUILL_MAN_DIR}/quillpost.1)
  add_custom_command(
    OUTPUT ${QUILL_MAN_PAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${QUILL_MAN_SOURCE} ${QUILL_MAN_PAGE}
    DEPENDS ${QUILL_MAN_SOURCE}
    VERBATIM)
endif()
add_custom_target(quillpost_man_page ALL DEPENDS ${QUILL_MAN_PAGE})
install(FILES ${QUILL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# One page documents both executables; `man quillpost286` reaches it through
# a relative link, which survives any prefix and DESTDIR.
if(TARGET quillpost286)
  get_filename_component(QUILL_MAN_NAME ${QUILL_MAN_PAGE} NAME)
  string(REPLACE "quillpost." "quillpost286." QUILL_MAN_LINK_NAME ${QUILL_MAN_NAME})
  file(MAKE_DIRECTORY ${QUILL_MAN_DIR})
  file(CREATE_LINK ${QUILL_MAN_NAME} ${QUILL_MAN_DIR}/${QUILL_MAN_LINK_NAME} SYMBOLIC)
  install(FILES ${QUILL_MAN_DIR}/${QUILL_MAN_LINK_NAME} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The board's files are named one by one: bulletins made by trying the
# example lie in the same folder and must not be shipped.
install(FILES ${PROJECT_SOURCE_DIR}/examples/board/QUILL.CFG
              ${PROJECT_SOURCE_DIR}/examples/board/NEWS
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/board)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillpost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillpost developers")
set(CPACK_PACKAGE_CONTACT "Quillpost developers <quillpost@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulletin maker for BBS sysops")
# The long description goes into the control file line by line, so it is
# wrapped here to the width Debian tools show.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillpost turns one plain text file into the three bulletins a
bulletin-board system shows its callers: a colour ANSI file, a mono ANSI
file and a plain file, each a framed page in code page 437 with CR LF line
ends. It runs in an 80 x 25 terminal and draws the colour bulletin while it
writes them.")
if(TARGET quillpost286)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
The package also holds quillpost286, the same program built for any x86
processor from the i386 on and linked statically.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillpost developers <quillpost@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps reads the versions the executables need from their symbols;
# without it the libraries that quillpost links are named by hand.
find_program(QUILL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUILL_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.(ANS|MON|ASC)$")
include(CPack)

# cpack brings the whole build up to date before it packs, so the check runs
# alone: no other test's executable is relinked under it.
if(QUILL_BUILD_TESTS)
  add_test(NAME package.file_list
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_package.sh ${PROJECT_BINARY_DIR})
  set_tests_properties(package.file_list PROPERTIES
    TIMEOUT 300
    RUN_SERIAL ON
    ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND};QUILL_EXPECT_286=$<TARGET_EXISTS:quillpost286>")
endif()

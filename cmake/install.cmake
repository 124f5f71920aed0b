# Installation the Unix way: the executables in bin, the manual page in
# man1, the README, the copyright, the changelog and an example board under
# the package's doc folder, all
# placed by GNUInstallDirs so that `cmake --install --prefix` is honoured. The
# Debian package is built by CPack from the same rules.

include(GNUInstallDirs)

set(QUILL_INSTALLED_EXECUTABLES quillpost)
if(TARGET quillpost286)
  list(APPEND QUILL_INSTALLED_EXECUTABLES quillpost286)
endif()
install(TARGETS ${QUILL_INSTALLED_EXECUTABLES} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# strip(1) keeps the compilers' notes in .comment; a stripped install drops
# them as Debian's own packages do.
if(CMAKE_OBJCOPY)
  foreach(executable IN LISTS QUILL_INSTALLED_EXECUTABLES)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${executable}\"
                        COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()

# Debian ships its manual pages and changelogs compressed. gzip -n leaves the
# name and time stamp out of the stream, so the files, and the package, come
# out the same on every build. Without gzip the files go uncompressed.
find_program(QUILL_GZIP gzip)
set(QUILL_PACKAGE_FILES_DIR ${PROJECT_BINARY_DIR}/package-files)
# quill_compressed_copy(SOURCE NAME OUT_VARIABLE): the build folder's copy of
# SOURCE called NAME, gzipped when gzip is there; its path goes to
# OUT_VARIABLE.
function(quill_compressed_copy source name outVariable)
  set(copy ${QUILL_PACKAGE_FILES_DIR}/${name})
  if(QUILL_GZIP)
    set(output ${copy}.gz)
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILL_PACKAGE_FILES_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
      COMMAND ${QUILL_GZIP} -9nf ${copy}
      DEPENDS ${source}
      COMMENT "Compressing ${name}"
      VERBATIM)
  else()
    set(output ${copy})
    add_custom_command(
      OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}
      DEPENDS ${source}
      VERBATIM)
  endif()
  set(${outVariable} ${output} PARENT_SCOPE)
endfunction()

quill_compressed_copy(${PROJECT_SOURCE_DIR}/docs/quillpost.1 quillpost.1 QUILL_MAN_PAGE)
# A package that is its own upstream (a native package) calls it changelog.
quill_compressed_copy(${PROJECT_SOURCE_DIR}/packaging/changelog changelog QUILL_CHANGELOG)
add_custom_target(quillpost_package_files ALL DEPENDS ${QUILL_MAN_PAGE} ${QUILL_CHANGELOG})
install(FILES ${QUILL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(QUILL_MAN_DIR ${QUILL_PACKAGE_FILES_DIR})

# One page documents both executables; `man quillpost286` reaches it through
# a relative link, which survives any prefix and DESTDIR.
if(TARGET quillpost286)
  get_filename_component(QUILL_MAN_NAME ${QUILL_MAN_PAGE} NAME)
  string(REPLACE "quillpost." "quillpost286." QUILL_MAN_LINK_NAME ${QUILL_MAN_NAME})
  file(MAKE_DIRECTORY ${QUILL_MAN_DIR})
  file(CREATE_LINK ${QUILL_MAN_NAME} ${QUILL_MAN_DIR}/${QUILL_MAN_LINK_NAME} SYMBOLIC)
  install(FILES ${QUILL_MAN_DIR}/${QUILL_MAN_LINK_NAME} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# The README's pictures and its link to the developers' notes keep their
# places beside it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/copyright
              ${QUILL_CHANGELOG}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/title.png ${PROJECT_SOURCE_DIR}/docs/bulletin.png
              ${PROJECT_SOURCE_DIR}/docs/three_files.png ${PROJECT_SOURCE_DIR}/docs/xterm_title.png
              ${PROJECT_SOURCE_DIR}/docs/xterm_bulletin.png ${PROJECT_SOURCE_DIR}/docs/pc_title.png
              ${PROJECT_SOURCE_DIR}/docs/DEVELOPING.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The board's files are named one by one: bulletins made by trying the
# example lie in the same folder and must not be shipped.
install(FILES ${PROJECT_SOURCE_DIR}/examples/board/QUILL.CFG
              ${PROJECT_SOURCE_DIR}/examples/board/NEWS
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/board)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillpost)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(QUILL_MAINTAINER "Quillpost maintainers <maintainers@quillpost.org>")
set(CPACK_PACKAGE_VENDOR "the Quillpost authors")
set(CPACK_PACKAGE_CONTACT ${QUILL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulletin maker for BBS sysops")
# The long description goes into the control file line by line, so it is
# wrapped here to the width Debian tools show.
set(CPACK_PACKAGE_DESCRIPTION
    "Quillpost turns one plain text file into the three bulletins a
bulletin-board system shows its callers: a colour ANSI file, a mono ANSI
file and a plain file, each a framed page in code page 437 with CR LF line
ends. Run by hand in an 80 x 25 terminal, it draws the colour bulletin
while it writes them; with --batch it makes them from a script or a cron
job, with no terminal at all.")
if(TARGET quillpost286)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "
The package also holds quillpost286, the same program built for any x86
processor from the i486 on and linked statically.")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# quillpost286's lintian override belongs in the package alone: lintian
# reads the overrides of the package it checks, never those under a plain
# install's prefix. cpack runs this script as it fills its staging folder
# (the package's root), for the source archive too, which keeps the tree as
# it is; cmake --install never runs it.
if(TARGET quillpost286)
  set(QUILL_LINTIAN_SCRIPT ${QUILL_PACKAGE_FILES_DIR}/lintian_overrides.cmake)
  file(WRITE ${QUILL_LINTIAN_SCRIPT} "if(NOT CPACK_GENERATOR STREQUAL DEB)
  return()
endif()
set(folder \"\${CPACK_TEMPORARY_INSTALL_DIRECTORY}\${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides\")
file(MAKE_DIRECTORY \"\${folder}\")
file(COPY_FILE [=[${PROJECT_SOURCE_DIR}/packaging/lintian-overrides]=] \"\${folder}/quillpost\")
file(CHMOD \"\${folder}/quillpost\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
  set(CPACK_INSTALL_SCRIPTS ${QUILL_LINTIAN_SCRIPT})
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILL_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillpost.org/)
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

# The package promises both programs: without quillpost286 cpack makes none
# and says why, in configure's own line, while cmake --install installs what
# was built and says what was left out.
if(NOT TARGET quillpost286)
  set(QUILL_PACKAGE_REFUSAL ${PROJECT_BINARY_DIR}/package-files/refuse_package.cmake)
  file(WRITE ${QUILL_PACKAGE_REFUSAL} "message(NOTICE [=[${QUILL_286_LEFT_OUT}]=])
message(FATAL_ERROR \"The package holds quillpost and quillpost286: none is made without quillpost286\")
")
  set(CPACK_PROJECT_CONFIG_FILE ${QUILL_PACKAGE_REFUSAL})
  install(CODE "message(STATUS [=[${QUILL_286_LEFT_OUT}]=])")
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/" "\\\\.(ANS|MON|ASC)$")
include(CPack)

# cpack brings the whole build up to date before it packs, so the check runs
# alone: no other test's executable is relinked under it. Without
# quillpost286 the tier is off already.
if(QUILL_BUILD_TESTS AND TARGET quillpost286)
  find_program(QUILL_DPKG_DEB dpkg-deb)
  find_program(QUILL_DPKG_PARSECHANGELOG dpkg-parsechangelog)
  find_program(QUILL_LINTIAN lintian)
  quill_missing_parts(missing dpkg-deb QUILL_DPKG_DEB dpkg-parsechangelog QUILL_DPKG_PARSECHANGELOG
                      lintian QUILL_LINTIAN)
  if(missing)
    quill_tier_off(package ${missing})
  else()
    add_test(NAME package.file_list
             COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/check_package.sh ${PROJECT_BINARY_DIR})
    set_tests_properties(package.file_list PROPERTIES
      TIMEOUT 300
      RUN_SERIAL ON
      LABELS package
      ENVIRONMENT "CPACK=${CMAKE_CPACK_COMMAND};CMAKE=${CMAKE_COMMAND};QUILL_EXPECT_286=1")
  endif()
endif()

# Installation of the manual pages and the Debian package.
#
# The programs install themselves into bin/ (qui_program in qui.cmake); this
# file adds their manual pages under share/man/man1, compressed as Debian
# expects them, and the CPack settings for `cpack -G DEB`.

include(GNUInstallDirs)

set(QUI_PACKAGE_NAME quillarine-utilities)
set(QUI_MAN_PAGES quimail q-indata tlx2qui q-extmsg q-inmsg)
# The nightly batch is installed as a program beside quimail, so that a
# crontab line can run it by name.
list(APPEND QUI_MAN_PAGES quimail-nightly)
install(PROGRAMS ${PROJECT_SOURCE_DIR}/examples/quimail-nightly DESTINATION ${CMAKE_INSTALL_BINDIR})

list(APPEND QUI_MAN_PAGES q-boards)
list(APPEND QUI_MAN_PAGES q-news)
# Pages are compressed at build time (gzip -n keeps the output free of time
# stamps, so two builds give the same package); without gzip they are
# installed as they are.
find_program(QUI_GZIP gzip)
set(man_outputs)
foreach(page ${QUI_MAN_PAGES})
  set(source ${PROJECT_SOURCE_DIR}/man/${page}.1)
  if(QUI_GZIP)
    set(output ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${QUI_GZIP} -9 -n -c ${source} > ${output}
      DEPENDS ${source}
      COMMENT "Compressing manual page ${page}.1"
      VERBATIM)
  else()
    set(output ${source})
  endif()
  list(APPEND man_outputs ${output})
endforeach()
add_custom_target(qui_man_pages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README (with the sysop's guide) goes where Debian keeps a package's
# documentation.
set(QUI_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${QUI_PACKAGE_NAME})
if(EXISTS ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${QUI_DOC_DIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/examples/crashmail.prefs ${PROJECT_SOURCE_DIR}/examples/binkd.cfg
  DESTINATION ${QUI_DOC_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/examples/q-news.service ${PROJECT_SOURCE_DIR}/examples/q-news.toml
  DESTINATION ${QUI_DOC_DIR}/examples)
# The package's change log, compressed as Debian keeps it.
if(QUI_GZIP)
  set(changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/debian
    COMMAND ${QUI_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/cmake/debian/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/debian/changelog
    VERBATIM)
  add_custom_target(qui_changelog ALL DEPENDS ${changelog})
  install(FILES ${changelog} DESTINATION ${QUI_DOC_DIR})
endif()

set(CPACK_PACKAGE_NAME ${QUI_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Quillarine BBS Systems")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Quillarine BBS utilities: FidoNet mail processor and data-file tools")
set(CPACK_PACKAGE_DESCRIPTION
  "Native ports of the companion utilities of the Quillarine BBS, which read
and write the BBS's DOS data files byte for byte, so that they can run from
cron beside the BBS in a DOS emulator:
 quimail  - tosses and scans FidoNet *.MSG mail, packs and purges boards;
 q-indata - writes the BBS data files with default contents;
 tlx2qui  - converts a TELIX configuration into the BBS modem record;
 q-boards - lists, changes and checks the boards and their message bases;
 q-news   - serves the boards to newsreaders over NNTP;
 q-extmsg, q-inmsg - edit one block of the BBS block message file.
Manual pages and quimail-nightly, a nightly batch for cron, come with them.")
set(CPACK_PACKAGE_CONTACT "Quillarine BBS Systems <sysop@quillarine.invalid>")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
# CPack copies these regular expressions into its configuration file as
# they are, where a backslash would start an escape: "[.]" matches a dot.
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/[.]git$" "/build/" "/demo/")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package needs the C and C++ run-time libraries and the libraries the
# news server links (SQLite, OpenSSL); dpkg-shlibdeps (from dpkg-dev) works
# out their versions when it is there.
find_program(QUI_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libsqlite3-0, libssl3")
endif()

include(CPack)

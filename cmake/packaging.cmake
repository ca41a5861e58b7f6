# Installation and the Debian package: `make install` and `make deb` install the same files.
include(GNUInstallDirs)

set(VIEWER_MAINTAINER "The viewer developers <viewer-devel@example.org>"
    CACHE STRING "Maintainer of the Debian package and signer of its changelog, as \"Name <address>\"")
set(VIEWER_DEB_RELEASE 1 CACHE STRING "Debian revision of the package, the part after the upstream version")
set(VIEWER_DEB_VERSION ${PROJECT_VERSION}-${VIEWER_DEB_RELEASE})

# The programs are installed stripped (cmake --install --strip, CPACK_STRIP_FILES); the build
# tree keeps the debug information in viewer.debug.
install(TARGETS viewer viewer-pack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# file(1) magic that names documents and their titles: file -m /usr/share/viewer/viewer.magic FILE
install(FILES ${PROJECT_SOURCE_DIR}/packaging/viewer.magic DESTINATION ${CMAKE_INSTALL_DATADIR}/viewer)

# Every man/NAME.N, compressed as Debian wants it (gzip -9n: best, no name or time stamp).
file(GLOB man_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[0-9])
set(compressed_pages)
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${name})
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing man page ${name}")
  list(APPEND compressed_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The changelog names its version; a release that forgets to add an entry stops here.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^viewer \\(${VIEWER_DEB_VERSION}\\) ")
  message(FATAL_ERROR "packaging/debian/changelog.in: the first entry is '${changelog_top}', "
                      "but the package is version ${VIEWER_DEB_VERSION}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/packaging/changelog.Debian > ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.Debian
  COMMENT "Compressing the Debian changelog")
add_custom_target(package_files ALL DEPENDS ${compressed_pages} ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
              ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Editors: Vim's syntax and filetype detection where Debian's Vim finds them for every user (the
# runtime path's vimfiles), the TextMate grammar (VS Code) and the same as a .sublime-syntax
# (Sublime Text, bat).
install(FILES ${PROJECT_SOURCE_DIR}/editors/vim/syntax/viewermarkup.vim DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/syntax)
install(FILES ${PROJECT_SOURCE_DIR}/editors/vim/ftdetect/viewermarkup.vim
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/vimfiles/ftdetect)
install(FILES ${PROJECT_SOURCE_DIR}/editors/textmate/viewer-markup.tmLanguage.json
              ${PROJECT_SOURCE_DIR}/editors/sublime/viewer-markup.sublime-syntax
        DESTINATION ${CMAKE_INSTALL_DATADIR}/viewer/editors)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME viewer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VIEWER_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VIEWER_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VIEWER_DEB_RELEASE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show self-displaying PC text documents in a terminal")
# The extended description, in lines of at most 80 columns as Debian wants them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Self-displaying text documents are DOS programs that carry a text\n"
  "document in their own image and show it full-screen in the 80x25 PC text\n"
  "mode. viewer shows such a document in a Linux terminal as the PC showed\n"
  "it: the header bar, the text with its colours, the status bar, the hidden\n"
  "anchors and the directives in the text. viewer-pack makes new documents,\n"
  "as images or as self-displaying native programs.")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# zlib is opened, not linked, when a PNG or a web page is made; without it they are only bigger.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS zlib1g)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

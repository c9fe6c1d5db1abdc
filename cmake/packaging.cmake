# CPack: a Debian package of the native build, a zip of each Windows exe.
set(CPACK_PACKAGE_NAME openprobe)
set(CPACK_PACKAGE_VENDOR "the openprobe developers")
set(CPACK_PACKAGE_CONTACT "openprobe maintainers <maintainers@users.noreply.c-seed-e6c3293a.example>"
    CACHE STRING "The packages' maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "openprobe shows the file-open dialog pass after pass and prints, for every\n\
file confirmed, its full path and the two offsets the dialog hands back: where\n\
the file name starts and where its extension starts. On a Linux desktop the\n\
dialog is the desktop's own, through its portal; elsewhere it is drawn on the\n\
terminal.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # The licence asks that its notice go with every copy; the .deb has it in
  # its copyright file.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The desktop's dialog needs its portal; the terminal dialog is there without.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-desktop-portal)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  # Debian's policy: a copyright file and a compressed changelog and page.
  include(GNUInstallDirs)
  set(debian_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/openprobe)
  install(FILES ${PROJECT_SOURCE_DIR}/doc/debian/copyright DESTINATION ${debian_doc})
  string(TIMESTAMP OPENPROBE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${PROJECT_SOURCE_DIR}/doc/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian-staging.cmake)
  set(CPACK_OPENPROBE_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog)
  set(CPACK_OPENPROBE_DOC ${debian_doc})
  set(CPACK_OPENPROBE_MAN_PAGE ${CMAKE_INSTALL_MANDIR}/man1/openprobe.1)
endif()

include(CPack)

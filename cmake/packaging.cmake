# Installation and the Debian package. `cmake --install` and cpack share these rules:
# the tool goes to bin/, its manual page to share/man/man1/, the changelog and the
# copyright file to share/doc/kestrivo/.
# A Windows build makes a ZIP instead.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
  return()
endif()
include(GNUInstallDirs)

# Folders made by an install get these modes whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

install(TARGETS kestrivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/man/kestrivo.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/changelog ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description of the control file, one paragraph.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Given a count on its command line, kestrivo rolls up that many random gems as\n"
    "treasure for the AD&D role-playing game, from the gem tables of the Forgotten\n"
    "Realms Adventures book, and reports each gem's value in gold pieces and its\n"
    "name, followed by the sum of all values.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
# The project, not a person; .invalid is a reserved top-level domain, so the address
# can never reach anyone by mistake.
set(CPACK_PACKAGE_CONTACT "KESTRIVO developers <maintainers@kestrivo.invalid>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# A command that writes a report, used beside the game rather than played: a utility in
# /usr/bin, on every user's PATH, with its manual page in section 1.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is whatever dpkg-shlibdeps finds the binary linked against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# Folder modes, and the gzip'ed manual page and changelog that Debian keeps (`cmake
# --install` leaves them plain).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/stage-for-debian.cmake)

# The package's time stamps are the commit's (see source-date-epoch.cmake).
set(CPACK_KESTRIVO_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/source-date-epoch.cmake)

include(CPack)

# Packages of the install tree: a .tar.gz for any system and a .deb for Debian and its kin.
#   cmake --build build && (cd build && cpack)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The studio disk developers")
set(CPACK_PACKAGE_CONTACT "The studio disk developers <studio-disk@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Four small programs from one old disk, for a text terminal: zarno, a movie-studio game "
       "on a 40-column colour screen; RDQINTRO and QSTNR1, a reading-skills survey with a "
       "phrase-flash test and timed reading passages; and dupl, a DOS-style file-copy utility.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The programs carry their C++ runtime (see add_program), so they need only ncurses: the wide
# or the narrow library, whichever the build linked, and its terminfo library.
if(CURSES_LIBRARIES MATCHES "ncursesw")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6), libtinfo6 (>= 6)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncurses6 (>= 6), libtinfo6 (>= 6)")
endif()
# Packages install under /usr; a plain `cmake --install` keeps the prefix it was given.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)

include(CPack)

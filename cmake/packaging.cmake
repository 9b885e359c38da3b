# Packages of the install tree: a .tar.gz for any system and, from a tree whose games go to
# games/ (the preset "package"), a .deb for Debian and its kin.
#   cmake --preset package && cmake --build --preset package && (cd build-package && cpack)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "The studio disk developers")
set(CPACK_PACKAGE_CONTACT "The studio disk developers <studio-disk@example.invalid>")
# The synopsis, as Debian wants it: no article, under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian shows the long description as it stands: lines under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Four small programs from one old disk, for a text terminal: zarno, a\n"
       "movie-studio game on a 40-column colour screen; RDQINTRO and QSTNR1, a\n"
       "reading-skills survey with a phrase-flash test and timed reading passages;\n"
       "and dupl, a DOS-style file-copy utility.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)
# Debian's policy puts games in /usr/games: a .deb of games in bin/ would break it.
if(GAMES_INSTALL_DIR STREQUAL "games")
  set(CPACK_GENERATOR TGZ DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# dpkg-shlibdeps names the libraries the programs link and the versions they need (the C
# library and ncurses: the C++ runtime is linked in, see add_program).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Packages install under /usr; a plain `cmake --install` keeps the prefix it was given.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)

include(CPack)

# An archive of the install tree, for any system:
#   cmake --preset release && cmake --build --preset release && (cd build-release && cpack)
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
# The Debian packages come from the source package in debian/ (dpkg-buildpackage), built as
# Debian builds: cpack makes only the archive of an install tree, for other systems.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)

include(CPack)

# SPDX-License-Identifier: MIT
# A Debian package of the installed tree: `cpack -G DEB` in the build directory.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kovadrin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOVADRIN maintainers <maintainers@users.noreply.c-seed-b4b18122.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "software project estimation workbench and BASIC statement counter")
set(CPACK_PACKAGE_DESCRIPTION
    "KOVADRIN is a menu-driven workbench on a 25x80 colour text screen that\n\
solves the software equation for any one of its five quantities (language\n\
constant, efficiency, people, project hours, source statements) and prints a\n\
one-page proposal letter with the estimate and its cost.\n\
VENTRIK counts the lines of source code and the executable statements of a\n\
BASIC file.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends is worked out from the libraries the executables really load (dpkg-shlibdeps: the C and
# C++ libraries, libhpdf, libtinfo, libutf8proc2, which composes typed characters), and adds the
# font the PDF copy of a printout embeds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)

# Debian's own files of the package: copyright, changelog and compressed manual pages, added to
# the staged tree by cmake/DebianPackageFiles.cmake.
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
set(CPACK_KIT_CHANGELOG ${CMAKE_BINARY_DIR}/debian/changelog)
set(CPACK_KIT_COPYRIGHT ${PROJECT_SOURCE_DIR}/cmake/debian/copyright)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianPackageFiles.cmake)

include(CPack)

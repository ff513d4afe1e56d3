# The Debian package: `cpack -G DEB` in the build gives glyphprint_VERSION_ARCH.deb of what
# `cmake --install` puts in place. It installs under the build's prefix, the one the programs
# were built to look in (configure with -DCMAKE_INSTALL_PREFIX=/usr for a system package).
set(CPACK_PACKAGE_NAME glyphprint)
set(CPACK_PACKAGE_VENDOR "the glyphprint authors")
set(CPACK_PACKAGE_CONTACT "glyphprint authors <glyphprint@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "print texts of 16-bit glyph codes on laser and dot-matrix printers")
set(CPACK_PACKAGE_DESCRIPTION "glyphprint prints texts stored as 16-bit glyph codes, each naming \
one of 23 bitmap fonts and a glyph in it, as laser raster graphics at 75 dpi or as 8-dot column \
graphics for dot-matrix printers. With it come the tools that build font sets, encode UTF-8 text \
and preview printer streams, a default font set derived from GNU Unifont, and the one-bit bitmap \
libraries with their headers, CMake package and pkg-config files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The shared libraries the programs link, found by dpkg-shlibdeps (Debian package dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The source fonts of the default sets, for sets built anew from them (the texts' characters a
# set lacks, another --size).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unifont, fonts-arphic-uming")
include(CPack)

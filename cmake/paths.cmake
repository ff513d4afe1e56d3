# The places of the data the programs read, in one generated header (generated/paths.h, target
# glyphprint::paths): the default font set as installed, found first from the program's own
# directory so that an install under any prefix, DESTDIR or a moved tree finds its own set,
# then at this build's install path; and Debian's unifont fonts, the default set's source and
# the fallbacks for characters a set lacks.
set(GP_FONT_SOURCE /usr/share/unifont/unifont.hex CACHE FILEPATH
    "Source font of the default font set (Debian package unifont)")
set(GP_FONT_UPPER /usr/share/fonts/opentype/unifont/unifont_upper.otf CACHE FILEPATH
    "Fallback font for characters past U+FFFF (Debian package fonts-unifont)")
set(GP_OUTLINE_SOURCE /usr/share/fonts/truetype/arphic/uming.ttc CACHE FILEPATH
    "Source font of the default sets of the finer printers (Debian package fonts-arphic-uming)")
# Installed relative to the prefix, so that cmake --install --prefix puts it under its own.
set(gp_fontsdir ${CMAKE_INSTALL_DATADIR}/glyphprint/fonts)
set(GP_FONTSDIR ${CMAKE_INSTALL_FULL_DATADIR}/glyphprint/fonts)
file(RELATIVE_PATH GP_FONTS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${GP_FONTSDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/paths.h.in ${PROJECT_BINARY_DIR}/generated/paths.h @ONLY)
add_library(glyphprint-paths INTERFACE)
target_sources(glyphprint-paths INTERFACE FILE_SET HEADERS
               BASE_DIRS ${PROJECT_BINARY_DIR}/generated FILES ${PROJECT_BINARY_DIR}/generated/paths.h)
add_library(glyphprint::paths ALIAS glyphprint-paths)

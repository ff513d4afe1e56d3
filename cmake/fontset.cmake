# The default font set: built from Debian's unifont (GP_FONT_SOURCE, cmake/paths.cmake) by this
# build's own `glyphfont build`, in build/fontset, and installed in <datadir>/glyphprint/fonts
# with its map and licence, where glyphlp looks when no set is named. Without the source font
# the build goes on without it.
set(gp_fontset ${PROJECT_BINARY_DIR}/fontset)

if(TARGET glyphfont AND EXISTS ${GP_FONT_SOURCE})
  # The set's files are glyphfont's to name (base/layout.h): the build knows the map, which
  # glyphfont puts in place last, and installs the folder as it is.
  set(map ${gp_fontset}/qlm.map)
  # Made afresh each time, so that no file of an older set stays behind.
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${gp_fontset}
    COMMAND glyphfont build ${GP_FONT_SOURCE} ${gp_fontset}
    DEPENDS glyphfont ${GP_FONT_SOURCE}
    COMMENT "Building the default font set from ${GP_FONT_SOURCE}" VERBATIM)
  add_custom_target(fontset ALL DEPENDS ${map})
  install(DIRECTORY ${gp_fontset}/ DESTINATION ${gp_fontsdir}
          FILES_MATCHING PATTERN "*.fnt" PATTERN "qlm.map")
  install(FILES LICENSE.fonts DESTINATION ${gp_fontsdir})
else()
  set(gp_fontset "")
  message(WARNING "${GP_FONT_SOURCE} is missing (Debian package unifont): building without "
                  "the default font set. glyphlp then needs --fonts DIR or GLYPHPRINT_FONTS, "
                  "and the tests that need the set skip.")
endif()

# The default font sets, made by this build's own `glyphfont build` in build/fontset and
# installed in <datadir>/glyphprint/fonts with their licence, where glyphlp looks when no set
# is named:
# - the set of the 75-dpi line, from Debian's unifont (GP_FONT_SOURCE, cmake/paths.cmake);
# - one set a finer resolution in a folder of its own (300dpi, 360x180dpi ...; text/textprint.h:
#   Finerset), from an outline font (GP_OUTLINE_SOURCE, Debian's AR PL UMing, the Ming face of
#   printed Chinese) at 10.5 pt, the usual size of Chinese body text.
# Without a source font the build goes on without its sets.
set(gp_fontset ${PROJECT_BINARY_DIR}/fontset)
set(gp_sets "")

if(TARGET glyphfont AND EXISTS ${GP_FONT_SOURCE})
  # The set's files are glyphfont's to name (base/layout.h): the build knows the map, which
  # glyphfont puts in place last. Its files are removed first, so that none of an older set
  # stays behind; the folders of the finer sets stay.
  set(map ${gp_fontset}/qlm.map)
  set(files ${map} ${gp_fontset}/qlmpyin.fnt ${gp_fontset}/qlmpunc.fnt)
  foreach(k RANGE 1 21)
    list(APPEND files ${gp_fontset}/qlm${k}.fnt)
  endforeach()
  add_custom_command(OUTPUT ${map}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${files}
    COMMAND glyphfont build ${GP_FONT_SOURCE} ${gp_fontset}
    DEPENDS glyphfont ${GP_FONT_SOURCE}
    COMMENT "Building the default font set from ${GP_FONT_SOURCE}" VERBATIM)
  list(APPEND gp_sets ${map})
else()
  message(WARNING "${GP_FONT_SOURCE} is missing (Debian package unifont): building without "
                  "the default font set. glyphlp then needs --fonts DIR or GLYPHPRINT_FONTS, "
                  "and the tests that need the set skip.")
endif()

if(TARGET glyphfont AND EXISTS ${GP_OUTLINE_SOURCE})
  foreach(dpi 150 300 180 360x180 120x144)
    set(dir ${gp_fontset}/${dpi}dpi)
    # After the 75-dpi set, which glyphfont may put in place as a whole folder.
    add_custom_command(OUTPUT ${dir}/qlm.map
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}
      COMMAND glyphfont build --size 10.5pt --dpi ${dpi} ${GP_OUTLINE_SOURCE} ${dir}
      DEPENDS glyphfont ${GP_OUTLINE_SOURCE} ${gp_sets}
      COMMENT "Building the ${dpi}-dpi font set from ${GP_OUTLINE_SOURCE}" VERBATIM)
    list(APPEND gp_sets ${dir}/qlm.map)
  endforeach()
else()
  message(WARNING "${GP_OUTLINE_SOURCE} is missing (Debian package fonts-arphic-uming): building "
                  "without the sets of the finer printers; glyphlp at 150 and 300 dpi and on "
                  "24-pin printers then needs --fonts DIR.")
endif()

if(gp_sets)
  add_custom_target(fontset ALL DEPENDS ${gp_sets})
  install(DIRECTORY ${gp_fontset}/ DESTINATION ${gp_fontsdir}
          FILES_MATCHING PATTERN "*.fnt" PATTERN "qlm.map")
  install(FILES LICENSE.fonts DESTINATION ${gp_fontsdir})
endif()
if(NOT TARGET glyphfont OR NOT EXISTS ${GP_FONT_SOURCE})
  set(gp_fontset "")
endif()

# The manual pages: man/NAME.SECTION.scd made into NAME.SECTION.gz by scdoc (Debian package
# scdoc) in build/man, installed in <mandir>/manSECTION. Without scdoc the build goes on
# without them.
# -DGP_SCDOC=GP_SCDOC-NOTFOUND builds without the pages even where scdoc is installed: a value
# given on the command line is kept, not searched again.
cmake_policy(PUSH)
cmake_policy(SET CMP0125 OLD)
find_program(GP_SCDOC scdoc)
cmake_policy(POP)
file(GLOB gp_manpages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.scd)
if(GP_SCDOC)
  set(pages "")
  foreach(source IN LISTS gp_manpages)
    get_filename_component(page ${source} NAME_WLE)  # glyphprint.1
    string(REGEX REPLACE ".*\\." "" section ${page})
    # The pages name this build's own places: @GP_FONTSDIR@, @GP_FONT_SOURCE@.
    set(scd ${PROJECT_BINARY_DIR}/man/${page}.scd)
    configure_file(${source} ${scd} @ONLY)
    set(out ${PROJECT_BINARY_DIR}/man/${page}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND sh -c "'${GP_SCDOC}' < '${scd}' | gzip -9n > '${out}'"
      DEPENDS ${scd} COMMENT "Manual page ${page}" VERBATIM)
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
    list(APPEND pages ${out})
  endforeach()
  add_custom_target(manpages ALL DEPENDS ${pages})
else()
  message(WARNING "scdoc is missing (Debian package scdoc): building without the manual pages.")
endif()

# gp_library(NAME SOURCES a.cpp ... HEADERS a.h ... [PUBLIC lib ...] [PRIVATE lib ...]
#            [INTERFACE])
# One library of a floor: the target glyphprint-NAME, used by the name glyphprint::NAME, its
# headers a file set named by their folder from the source root ("graphics/graphics.h"), found
# there in the build and under include/glyphprint once installed. Every library a source or a
# header of it includes from is declared PUBLIC (its headers include it) or PRIVATE (only its
# sources do); tests/layout checks both against the includes. INTERFACE: headers only.
function(gp_library name)
  cmake_parse_arguments(L "INTERFACE" "" "SOURCES;HEADERS;PUBLIC;PRIVATE" ${ARGN})
  set(target glyphprint-${name})
  if(L_INTERFACE)
    add_library(${target} INTERFACE)
    target_sources(${target} INTERFACE FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                   FILES ${L_HEADERS})
    target_link_libraries(${target} INTERFACE ${L_PUBLIC})
  else()
    add_library(${target} ${L_SOURCES})
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                   FILES ${L_HEADERS})
    target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  endif()
  # Installed as libglyphprint-NAME.a, exported as glyphprint::NAME.
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  add_library(glyphprint::${name} ALIAS ${target})
endfunction()

# gp_program(NAME SOURCES a.cpp ... [HEADERS a.h ...] LIBS lib ...): a program of the build,
# put in the build's top folder beside the others.
function(gp_program name)
  cmake_parse_arguments(P "" "" "SOURCES;HEADERS;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_sources(${name} PRIVATE FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}
                 FILES ${P_HEADERS})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()

# gp_generated(NAME OUTPUT FROM generator.cpp LIBS lib ... COMMENT text): a table library
# glyphprint-NAME compiles, made at build time by a program of the build's own (run with no
# arguments, writing OUTPUT on standard output) and included from the folder's build folder.
function(gp_generated name output)
  cmake_parse_arguments(G "" "FROM;COMMENT" "LIBS" ${ARGN})
  get_filename_component(generator ${G_FROM} NAME_WE)
  add_executable(${generator} ${G_FROM})
  target_link_libraries(${generator} PRIVATE ${G_LIBS})
  add_custom_command(OUTPUT ${output} COMMAND ${generator} >${output} DEPENDS ${generator}
                     COMMENT "${G_COMMENT}")
  target_sources(glyphprint-${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${output})
  target_include_directories(glyphprint-${name} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

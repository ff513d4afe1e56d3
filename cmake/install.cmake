# What `cmake --install` puts where: the programs, the default font set, the manual pages, the
# bitmap libraries as a package of their own (CMake config and pkg-config files), the licences.
include(CMakePackageConfigHelpers)
set(gp_includedir ${CMAKE_INSTALL_INCLUDEDIR}/glyphprint)

# The programs, each installed once its folder has built it, each with its manual page.
set(gp_programs "")
foreach(program glyphprint glyphfont glyphcode glyphpreview glyphlp glyphprint-app)
  if(TARGET ${program})
    install(TARGETS ${program})
    list(APPEND gp_programs ${program})
  endif()
endforeach()

include(cmake/fontset.cmake)
include(cmake/manpages.cmake)

# The libraries a program outside the tree builds on, each glyphprint::NAME, installed with the
# headers of its file set. Installed file names carry the project's name: a bare libdisplay.a
# has no place in a system library folder.
set(gp_libraries base display fonts fontexits graphics windows kinds printers printerdevice prnstream)
list(TRANSFORM gp_libraries PREPEND glyphprint- OUTPUT_VARIABLE gp_targets)
install(TARGETS ${gp_targets} EXPORT glyphprint FILE_SET HEADERS DESTINATION ${gp_includedir})

set(gp_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/glyphprint)
install(EXPORT glyphprint NAMESPACE glyphprint:: DESTINATION ${gp_cmakedir}
        FILE glyphprintTargets.cmake)
configure_package_config_file(cmake/glyphprintConfig.cmake.in glyphprintConfig.cmake
                              INSTALL_DESTINATION ${gp_cmakedir})
write_basic_package_version_file(glyphprintConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/glyphprintConfig.cmake
              ${PROJECT_BINARY_DIR}/glyphprintConfigVersion.cmake
        DESTINATION ${gp_cmakedir})

# pkg-config: glyphprint-NAME for each library, requiring those it links; glyphprint for all.
# The prefix is found from the file's own place, so that an install under another prefix
# (cmake --install --prefix, DESTDIR) names its own files.
file(RELATIVE_PATH gp_pc_up /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" gp_pc_up "${gp_pc_up}")
foreach(lib IN LISTS gp_libraries)
  get_target_property(type glyphprint-${lib} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(links glyphprint-${lib} INTERFACE_LINK_LIBRARIES)
    set(gp_pc_libs "")  # headers only
  else()
    get_target_property(links glyphprint-${lib} LINK_LIBRARIES)
    set(gp_pc_libs "-lglyphprint-${lib}")
  endif()
  set(gp_pc_name glyphprint-${lib})
  set(gp_pc_requires "")
  foreach(dep IN LISTS links)
    string(REGEX REPLACE "^glyphprint::" "" dep "${dep}")
    if(dep IN_LIST gp_libraries)
      string(APPEND gp_pc_requires " glyphprint-${dep}")
    endif()
  endforeach()
  configure_file(cmake/glyphprint.pc.in pkgconfig/${gp_pc_name}.pc @ONLY)
endforeach()
set(gp_pc_name glyphprint)
set(gp_pc_libs "")
list(TRANSFORM gp_libraries PREPEND " glyphprint-" OUTPUT_VARIABLE gp_pc_requires)
string(JOIN "" gp_pc_requires ${gp_pc_requires})
configure_file(cmake/glyphprint.pc.in pkgconfig/glyphprint.pc @ONLY)
install(DIRECTORY ${PROJECT_BINARY_DIR}/pkgconfig DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES LICENSE.fonts README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
include(cmake/package.cmake)

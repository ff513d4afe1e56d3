# Every header is named by its folder ("graphics/graphics.h"), found from the source root in
# the build and from include/glyphprint once installed. Each library carries that root as a
# PUBLIC usage requirement, so that whoever links it (a program here, a project using the
# installed package) finds its headers; programs, tests and benchmarks get it for their own
# headers. Set once here for every target, so that a new target needs no line of its own.
function(gp_includeroot dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$")
      target_include_directories(${t} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                             $<INSTALL_INTERFACE:${gp_includedir}>)
    elseif(type STREQUAL "EXECUTABLE")
      target_include_directories(${t} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    gp_includeroot(${sub})
  endforeach()
endfunction()
gp_includeroot(${PROJECT_SOURCE_DIR})

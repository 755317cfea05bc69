# The compiler holds the layers (layers.txt): a library sees its own headers and those that the
# libraries it links export, and nothing else. Every include is written from the top of the tree
# ("platform/dos.h"), so each library gets an include root of its own in the build folder,
# include/<target>/<folder>/<header>, made of links to the headers it exports, and it exports
# that root alone; the source root itself is on no include path but those of tests, benchmarks,
# fuzz targets and flictool, which may use everything. An include against the layers then finds
# no such header and does not compile. tests/layers probes that on the real flags.
#
# A library links PUBLIC what its own headers include and PRIVATE what only its sources do, so
# what a user of it sees through it is no more than the table allows.

# glimmer_export_headers(TARGET FOLDER [HEADERS header...] [SCOPE PUBLIC|PRIVATE|INTERFACE])
# Links the headers of FOLDER (a path from the top of the tree; by default every *.h directly in
# it, not in its subfolders) into TARGET's include root and puts that root on TARGET's include
# path: INTERFACE for an interface library, PRIVATE for an executable, PUBLIC otherwise, unless
# SCOPE says. Run at every configure: a header that is gone loses its link, a new one gets its
# link at the next build (the folder is globbed with CONFIGURE_DEPENDS).
function(glimmer_export_headers target folder)
  cmake_parse_arguments(ARG "" "SCOPE" "HEADERS" ${ARGN})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  if(ARG_HEADERS)
    set(headers ${ARG_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${source} ${source}/*.h)
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root}/${folder})
  file(GLOB present RELATIVE ${root}/${folder} ${root}/${folder}/*.h)
  foreach(header ${present})
    if(NOT header IN_LIST headers)
      file(REMOVE ${root}/${folder}/${header})
    endif()
  endforeach()
  foreach(header ${headers})
    if(NOT EXISTS ${source}/${header})
      message(FATAL_ERROR "${folder}/${header}: no such header to export from ${target}")
    endif()
    file(CREATE_LINK ${source}/${header} ${root}/${folder}/${header} SYMBOLIC)
  endforeach()
  if(ARG_SCOPE)
    set(scope ${ARG_SCOPE})
  else()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(scope INTERFACE)
    elseif(type STREQUAL "EXECUTABLE")
      set(scope PRIVATE)
    else()
      set(scope PUBLIC)
    endif()
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

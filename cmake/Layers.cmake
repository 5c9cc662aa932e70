# SPDX-License-Identifier: MIT
# A layer is a library whose headers are included by the layer's name: "model/screen/screen.h".
# Its include root is a folder of the build tree that holds one link, named after the layer, to
# the layer's sources. A layer therefore finds its own headers and those of the layers it links,
# and an #include of any other layer does not compile.
#
#   add_layer(<library> <layer> SOURCES <file>... [LINKS <library>...])
#
# A layer without sources is a library of headers only.
function(add_layer library layer)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "SOURCES;LINKS")
  set(root ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${layer} SYMBOLIC)
  if(arg_SOURCES)
    add_library(${library} STATIC ${arg_SOURCES})
    target_include_directories(${library} PUBLIC ${root})
    target_link_libraries(${library} PUBLIC ${arg_LINKS})
  else()
    add_library(${library} INTERFACE)
    target_include_directories(${library} INTERFACE ${root})
    target_link_libraries(${library} INTERFACE ${arg_LINKS})
  endif()
endfunction()

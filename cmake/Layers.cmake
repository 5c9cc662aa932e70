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
  _add_layer_library(${library} ${root} "${arg_SOURCES}" "${arg_LINKS}")
endfunction()

# The folders of a layer are layers too, by the same rule: a folder's include root holds the
# layer's name with only that folder in it ("model/screen/"), so a folder finds its own headers
# and those of the folders it links, and no folder can include one that includes it back.
#
#   add_folder_layer(<library> <layer> <folder> [SOURCES <file>...] [LINKS <library>...])
#
# The sources are named inside the folder.
function(add_folder_layer library layer folder)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "SOURCES;LINKS")
  set(root ${CMAKE_BINARY_DIR}/layers/${layer}-${folder})
  file(MAKE_DIRECTORY ${root}/${layer})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${root}/${layer}/${folder} SYMBOLIC)
  list(TRANSFORM arg_SOURCES PREPEND ${folder}/)
  _add_layer_library(${library} ${root} "${arg_SOURCES}" "${arg_LINKS}")
endfunction()

function(_add_layer_library library root sources links)
  if(sources)
    add_library(${library} STATIC ${sources})
    target_include_directories(${library} PUBLIC ${root})
    target_link_libraries(${library} PUBLIC ${links})
  else()
    add_library(${library} INTERFACE)
    target_include_directories(${library} INTERFACE ${root})
    target_link_libraries(${library} INTERFACE ${links})
  endif()
endfunction()

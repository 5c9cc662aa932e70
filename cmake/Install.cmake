# SPDX-License-Identifier: MIT
# Installs the kit like any Unix program: the two executables with their lower-case links in
# bin/, their manual pages in share/man/man1/, and the sample letterhead and a sample BASIC
# program for VENTRIK in share/kovadrin/.
include(GNUInstallDirs)

set(KIT_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/kovadrin)
set(KIT_MAN_DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Relative symbolic links, made in the build tree and installed as links, so that they stay
# valid under any prefix, DESTDIR or package root.
set(KIT_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${KIT_LINK_DIR})
function(kit_install_link target_name link_name destination)
  file(CREATE_LINK ${target_name} ${KIT_LINK_DIR}/${link_name} SYMBOLIC)
  install(FILES ${KIT_LINK_DIR}/${link_name} DESTINATION ${destination})
endfunction()

# The programs this tree builds, each with its page man/<NAME>.1.
set(KIT_INSTALLED_PROGRAMS)
foreach(program KOVADRIN VENTRIK)
  if(TARGET ${program})
    list(APPEND KIT_INSTALLED_PROGRAMS ${program})
  endif()
endforeach()

foreach(program IN LISTS KIT_INSTALLED_PROGRAMS)
  string(TOLOWER ${program} lower)
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  kit_install_link(${program} ${lower} ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/${program}.1 DESTINATION ${KIT_MAN_DESTINATION})
  kit_install_link(${program}.1 ${lower}.1 ${KIT_MAN_DESTINATION})
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/data/FILE.DAT ${PROJECT_SOURCE_DIR}/data/PROG.BAS
        DESTINATION ${KIT_DATA_DESTINATION})

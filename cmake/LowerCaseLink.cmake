# SPDX-License-Identifier: MIT
# Gives an executable a lower-case symbolic link beside it, for Unix habits.
function(add_lower_case_link target)
  string(TOLOWER ${target} lower)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${target}>
            $<TARGET_FILE_DIR:${target}>/${lower}
    VERBATIM)
endfunction()

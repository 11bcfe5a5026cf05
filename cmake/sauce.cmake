# SPDX-License-Identifier: GPL-2.0-or-later
# SAUCE trailer of the program files.
set(KELVRA_SAUCE_AUTHOR GreyMarshal)
set(KELVRA_SAUCE_GROUP ".;:Kelvra:;.")

# kelvra_append_sauce(TARGET TITLE "..." [DATE CCYYMMDD])
# After linking, ends the program file with 0x1A and a SAUCE record of the group's release.
# DATE defaults to the release's date (debian/changelog).
function(kelvra_append_sauce target)
  cmake_parse_arguments(S "" "TITLE;DATE" "" ${ARGN})
  if(NOT S_DATE)
    string(REPLACE "-" "" S_DATE ${KELVRA_RELEASE_DATE})
  endif()
  set_target_properties(${target} PROPERTIES KELVRA_SAUCE_TITLE "${S_TITLE}" KELVRA_SAUCE_DATE ${S_DATE})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:sauce-append> $<TARGET_FILE:${target}> --title "${S_TITLE}" --author ${KELVRA_SAUCE_AUTHOR}
            --group "${KELVRA_SAUCE_GROUP}" --date ${S_DATE} --tinfo1 80 --tinfo2 25
    VERBATIM)
  add_dependencies(${target} sauce-append)
endfunction()

# kelvra_install_sauce(TARGET DESTINATION dir), after the target's install rule: the installed
# file ends with the same record, also when the install strips it (strip drops the trailer).
# The step is the install's component "sauce", so that a packager who strips after the install
# can run it again alone: cmake --install BUILD --component sauce.
function(kelvra_install_sauce target)
  cmake_parse_arguments(S "" "DESTINATION" "" ${ARGN})
  get_target_property(title ${target} KELVRA_SAUCE_TITLE)
  get_target_property(date ${target} KELVRA_SAUCE_DATE)
  if(NOT title)
    message(FATAL_ERROR "kelvra_install_sauce: ${target} has no SAUCE record (see kelvra_append_sauce)")
  endif()
  install(CODE "execute_process(COMMAND \"$<TARGET_FILE:sauce-append>\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${S_DESTINATION}/$<TARGET_FILE_NAME:${target}>\"
      --title \"${title}\" --author ${KELVRA_SAUCE_AUTHOR} --group \"${KELVRA_SAUCE_GROUP}\"
      --date ${date} --tinfo1 80 --tinfo2 25
      COMMAND_ERROR_IS_FATAL ANY)" COMPONENT sauce)
endfunction()

# SAUCE trailer of the program files.
# kelvra_append_sauce(TARGET TITLE "..." [DATE CCYYMMDD])
# After linking, ends the program file with 0x1A and a SAUCE record of the group's release.
function(kelvra_append_sauce target)
  cmake_parse_arguments(S "" "TITLE;DATE" "" ${ARGN})
  if(NOT S_DATE)
    set(S_DATE 20261222)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND $<TARGET_FILE:sauce-append> $<TARGET_FILE:${target}> --title "${S_TITLE}" --author GreyMarshal
            --group ".;:Kelvra:;." --date ${S_DATE} --tinfo1 80 --tinfo2 25
    VERBATIM)
  add_dependencies(${target} sauce-append)
endfunction()

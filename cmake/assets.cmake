# SPDX-License-Identifier: GPL-2.0-or-later
# Asset conversion rules: each asset library is generated at build time by the converters in
# tools/ (referred to by target name, so they may be defined after the folders that use them).

set(KELVRA_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Debian console-data font folder")
set(KELVRA_STANDARD_FONT_8X16 ${KELVRA_CONSOLE_FONTS}/default8x16.psf.gz)
set(KELVRA_STANDARD_FONT_8X9 ${KELVRA_CONSOLE_FONTS}/default8x9.psf.gz)
foreach(font ${KELVRA_STANDARD_FONT_8X16} ${KELVRA_STANDARD_FONT_8X9})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "The standard character set ${font} is missing (Debian package console-data)")
  endif()
endforeach()

# kelvra_asset_source(OUTPUT file TOOL target ARGS ... DEPENDS files... COMMENT text)
# One converter run that writes one generated file; a failed check fails the build with the
# converter's "file:row:column: message".
function(kelvra_asset_source)
  cmake_parse_arguments(A "" "OUTPUT;TOOL;COMMENT" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND $<TARGET_FILE:${A_TOOL}> ${A_ARGS}
    DEPENDS ${A_TOOL} ${A_DEPENDS}
    COMMENT "${A_COMMENT}"
    VERBATIM)
endfunction()

# kelvra_asset_library(NAME SOURCES generated.cpp...): a static library of generated data.
function(kelvra_asset_library name)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # Generated tables are long initialiser lists; nothing in them is worth a warning.
  target_compile_options(${name} PRIVATE -w)
endfunction()

# kelvra_asset_rules(TARGET RULES rules.txt [LINK libs...])
# The library TARGET holds every asset that the program's rules file lists, converted and
# checked by asset-compile. Any file in the rules file's folder or in assets/common is an input.
function(kelvra_asset_rules target)
  cmake_parse_arguments(R "" "RULES" "LINK" ${ARGN})
  get_filename_component(rules ${R_RULES} ABSOLUTE)
  get_filename_component(folder ${rules} DIRECTORY)
  file(GLOB inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS ${folder}/* ${CMAKE_SOURCE_DIR}/assets/common/*)
  list(FILTER inputs EXCLUDE REGEX "(CMakeLists\\.txt|\\.md)$")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  kelvra_asset_source(OUTPUT ${out}
    TOOL asset-compile
    ARGS --rules ${rules} --out ${out} --standard-font ${KELVRA_STANDARD_FONT_8X16}
    DEPENDS ${inputs} ${KELVRA_STANDARD_FONT_8X16}
    COMMENT "Converting and checking the assets of ${target}")
  kelvra_asset_library(${target} SOURCES ${out})
  if(R_LINK)
    target_link_libraries(${target} PUBLIC ${R_LINK})
  endif()
endfunction()

# Asset conversion rules: each asset library is generated at build time by the converters in
# tools/ (referred to by target name, so they may be defined after this file is read).

set(KELVRA_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Debian console-data font folder")
set(KELVRA_STANDARD_FONT_8X16 ${KELVRA_CONSOLE_FONTS}/default8x16.psf.gz)
set(KELVRA_STANDARD_FONT_8X9 ${KELVRA_CONSOLE_FONTS}/default8x9.psf.gz)

# kelvra_asset_source(OUTPUT file TOOL target ARGS ... DEPENDS files... COMMENT text)
# One converter run that writes one generated C++ source; a failed check fails the build with
# the converter's "file:row:column: message".
function(kelvra_asset_source)
  cmake_parse_arguments(A "" "OUTPUT;TOOL;COMMENT" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${A_TOOL} ${A_ARGS}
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

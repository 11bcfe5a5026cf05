# SPDX-License-Identifier: GPL-2.0-or-later
# The browser build (configured with emcmake, see scripts/build-web): the three programs in one
# worker script on the web host, AdPlug's HSC player built from Debian's sources, our FM core,
# and the site folder. The asset converters are a native build's (KELVRA_NATIVE_TOOLS).

set(KELVRA_NATIVE_TOOLS "" CACHE PATH "bin folder of a native build of this tree (its converters)")
if(NOT KELVRA_NATIVE_TOOLS OR NOT EXISTS ${KELVRA_NATIVE_TOOLS}/asset-compile)
  message(FATAL_ERROR "The web build runs a native build's converters: give -DKELVRA_NATIVE_TOOLS=<build>/bin (scripts/build-web does)")
endif()
foreach(tool asset-compile font-convert hsc-embed hsc-compose sauce-append)
  add_executable(${tool} IMPORTED)
  set_target_properties(${tool} PROPERTIES IMPORTED_LOCATION ${KELVRA_NATIVE_TOOLS}/${tool})
endforeach()

# JS-based exceptions: the machine ends a run by unwinding to Machine::run, and wasm exceptions
# do not mix with ASYNCIFY in this toolchain.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
# Built for size: the page's weight is what a visitor waits for.
set(CMAKE_BUILD_TYPE MinSizeRel CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG")
set(CMAKE_C_FLAGS_MINSIZEREL "-Oz -DNDEBUG")

include(cmake/web_adplug.cmake)
include(cmake/assets.cmake)

# The program files of the browser are scripts; the DOS program file's trailer has no place there.
function(kelvra_append_sauce)
endfunction()

include_directories(${CMAKE_SOURCE_DIR})
add_subdirectory(third_party)
add_subdirectory(assets)
add_subdirectory(platform)
add_subdirectory(kit)
add_subdirectory(appterm)
add_subdirectory(groupintro)
add_subdirectory(bbsintro)
add_subdirectory(programs)
# What runs at every sample and every picture is built for speed: the FM chip, the music's
# per-sample loop and the renderer, their block copies as the engine's own instruction
# (memory.copy) rather than the C library's loop. (Only there: the linker wants thread-local
# storage built without it.) emcc turns inlining off for -Oz, and a later -O2 does not turn it
# back on: without -finline-functions the chip's small steps stay calls (twice the time).
set(hot_options -O2 -finline-functions -mbulk-memory)
set_source_files_properties(platform/picture/render_output.cpp DIRECTORY platform/picture PROPERTIES COMPILE_OPTIONS "${hot_options}")
set_source_files_properties(third_party/nuked-opl3/nukedopl.c DIRECTORY third_party/nuked-opl3 PROPERTIES COMPILE_OPTIONS "${hot_options}")
set_source_files_properties(platform/sound/mixer_music.cpp DIRECTORY platform/sound PROPERTIES COMPILE_OPTIONS "${hot_options}")
# The page runs the three from one program file (programs/web_main.cpp).
set_target_properties(appterm groupintro bbsintro PROPERTIES EXCLUDE_FROM_ALL TRUE)

# The browser tests: the site in the system's chromium through puppeteer-core, whose pinned
# version (tests/web/package-lock.json) npm installs into the build tree.
enable_testing()
set(web_tests ${CMAKE_SOURCE_DIR}/tests/web)
set(web_modules ${CMAKE_BINARY_DIR}/web-tests)
add_custom_command(OUTPUT ${web_modules}/node_modules/.package-lock.json
  COMMAND ${CMAKE_COMMAND} -E copy ${web_tests}/package.json ${web_tests}/package-lock.json ${web_modules}/
  COMMAND npm ci --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY ${web_modules}
  DEPENDS ${web_tests}/package.json ${web_tests}/package-lock.json
  COMMENT "Installing the browser tests' npm packages"
  VERBATIM)
file(MAKE_DIRECTORY ${web_modules})
add_custom_target(web_test_modules ALL DEPENDS ${web_modules}/node_modules/.package-lock.json)
# Each test file runs in chromium (web_NAME) and in Firefox ESR (web_firefox_NAME).
foreach(browser chromium firefox)
  set(prefix web_)
  if(browser STREQUAL "firefox")
    set(prefix web_firefox_)
  endif()
  foreach(name appterm keys touch screens page embed bbsintro)
    add_test(NAME ${prefix}${name} COMMAND node --test ${web_tests}/${name}.test.js)
    set_tests_properties(${prefix}${name} PROPERTIES LABELS web TIMEOUT 400
      ENVIRONMENT "KELVRA_SITE=${CMAKE_BINARY_DIR}/site;KELVRA_BIN=${KELVRA_NATIVE_TOOLS};KELVRA_BROWSER=${browser};NODE_PATH=${web_modules}/node_modules")
  endforeach()
  # Frame gaps against the display's refresh want the machine to themselves.
  set_tests_properties(${prefix}bbsintro PROPERTIES RUN_SERIAL TRUE)
endforeach()

# The web build's AdPlug plays the intro tune sample for sample as Debian's native library does
# (through hsc-compose of the native build), fade included.
add_executable(mixer_pcm ${web_tests}/mixer_pcm.cpp)
target_link_libraries(mixer_pcm PRIVATE kelvra_sound)
target_link_options(mixer_pcm PRIVATE -sENVIRONMENT=node -sNODERAWFS -sALLOW_MEMORY_GROWTH -fexceptions)
set(intro_module ${CMAKE_BINARY_DIR}/assets/bbsintro/intro_song.hsc)
add_dependencies(mixer_pcm intro_song_data)
add_test(NAME web_mixer_pcm_as_native COMMAND sh -c
  "node \"$1\" \"$2\" 12 8 web.raw && \"$3\" \"$2\" --wav native.wav --seconds 12 --fade-at 8 && cmp -i 44:0 native.wav web.raw"
  mixer_pcm $<TARGET_FILE:mixer_pcm> ${intro_module} ${KELVRA_NATIVE_TOOLS}/hsc-compose)
# node's own fetch would take the path of the .wasm for a URL.
set_tests_properties(web_mixer_pcm_as_native PROPERTIES LABELS web ENVIRONMENT NODE_OPTIONS=--no-experimental-fetch)

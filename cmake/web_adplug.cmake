# SPDX-License-Identifier: GPL-2.0-or-later
# AdPlug's HSC player, with the libbinio streams it reads through, built for the browser from
# Debian's own source packages (Debian ships the library for native use only). The FM core is
# ours, as in the native build (third_party/nuked-opl3).
# The sources are fetched into the build tree at configure time and never committed. The result
# stands in for the pkg-config target of the native build: PkgConfig::ADPLUG.

set(debian_source ${CMAKE_BINARY_DIR}/debian-source)
if(NOT EXISTS ${debian_source}/fetched)
  message(STATUS "Fetching the Debian sources of adplug and libbinio into ${debian_source}")
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-debian-source ${debian_source} adplug libbinio
                  RESULT_VARIABLE fetch_status)
  if(NOT fetch_status EQUAL 0)
    message(FATAL_ERROR "Could not fetch the Debian sources of adplug and libbinio (see above)")
  endif()
  file(TOUCH ${debian_source}/fetched)
endif()
file(GLOB adplug_dir LIST_DIRECTORIES true ${debian_source}/adplug-*)
file(GLOB binio_dir LIST_DIRECTORIES true ${debian_source}/libbinio-*)
list(FILTER adplug_dir EXCLUDE REGEX "\\.(xz|gz|dsc)$")
list(FILTER binio_dir EXCLUDE REGEX "\\.(xz|gz|dsc)$")
if(NOT EXISTS ${adplug_dir}/src/hsc.cpp OR NOT EXISTS ${binio_dir}/src/binio.h.in)
  message(FATAL_ERROR "The unpacked sources in ${debian_source} lack adplug's src/hsc.cpp or libbinio's src/binio.h.in")
endif()

# Headers laid out as the Debian packages install them: <adplug/hsc.h>, <binio.h>.
set(include_root ${CMAKE_BINARY_DIR}/debian-include)
file(GLOB adplug_headers ${adplug_dir}/src/*.h)
file(COPY ${adplug_headers} DESTINATION ${include_root}/adplug)
file(GLOB binio_headers ${binio_dir}/src/*.h)
file(COPY ${binio_headers} DESTINATION ${include_root})
# The values Debian's configure finds on a C++ system.
set(ENABLE_STRING 1)
set(ENABLE_IOSTREAM 1)
set(ISO_STDLIB 1)
set(WITH_MATH 1)
set(TYPE_INT "long long")
set(TYPE_FLOAT "long double")
configure_file(${binio_dir}/src/binio.h.in ${include_root}/binio.h @ONLY)

add_library(web_binio STATIC ${binio_dir}/src/binio.cpp ${binio_dir}/src/binstr.cpp ${binio_dir}/src/binfile.cpp)
target_include_directories(web_binio PUBLIC ${include_root})
target_compile_options(web_binio PRIVATE -w)

add_library(web_adplug STATIC
  ${adplug_dir}/src/hsc.cpp ${adplug_dir}/src/player.cpp ${adplug_dir}/src/fprovide.cpp
  ${adplug_dir}/src/debug.c
  ${CMAKE_SOURCE_DIR}/platform/host/web/adplug_database.cpp)
target_include_directories(web_adplug PUBLIC ${include_root} PRIVATE ${adplug_dir}/src)
target_link_libraries(web_adplug PUBLIC web_binio)
# As the package's configure finds on a POSIX system.
target_compile_definitions(web_adplug PRIVATE stricmp=strcasecmp)
target_compile_options(web_adplug PRIVATE -w)
add_library(PkgConfig::ADPLUG ALIAS web_adplug)
# Written for C++ before 17 ("register" variables).
set_target_properties(web_binio web_adplug PROPERTIES CXX_STANDARD 14)

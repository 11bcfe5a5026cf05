# SPDX-License-Identifier: GPL-2.0-or-later
# Hardening, as Debian's dpkg-buildflags gives it with hardening=+all: position-independent
# executables, the stack protector, checked buffer functions (_FORTIFY_SOURCE=2, which needs an
# optimized build), format-string checks, relocations made read-only before main (relro, now),
# and where the compiler has them for the target, stack clash and control-flow protection. On by
# default; the sanitizers bring checks of their own, and the Debian package build takes the same
# flags from dpkg-buildflags instead (debian/rules).
if(KELVRA_SANITIZE OR KELVRA_FUZZ)
  option(KELVRA_HARDENING "Build hardened binaries (PIE, stack protector, fortify, relro, now)" OFF)
else()
  option(KELVRA_HARDENING "Build hardened binaries (PIE, stack protector, fortify, relro, now)" ON)
endif()
if(KELVRA_HARDENING)
  # Every object is position-independent already (see the top CMakeLists.txt).
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(-pie)
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "KELVRA_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(${known})
      add_compile_options(${flag})
    endif()
  endforeach()
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
message(STATUS "Hardening: ${KELVRA_HARDENING} (KELVRA_HARDENING)")

# SPDX-License-Identifier: GPL-2.0-or-later
# The one version of the release, from project(): programs, headless-run and the package show it.
# kelvra_version: link it to get KELVRA_VERSION, the version as a C string.
add_library(kelvra_version INTERFACE)
target_compile_definitions(kelvra_version INTERFACE KELVRA_VERSION="${PROJECT_VERSION}")

# The release's date, for the man pages and the package's changelog (fixed, so that two builds
# give the same files); the epoch is the same day's midnight UTC.
set(KELVRA_RELEASE_DATE 2026-12-22)
set(KELVRA_RELEASE_DATE_RFC2822 "Tue, 22 Dec 2026 00:00:00 +0000")
set(KELVRA_RELEASE_EPOCH 1797897600)

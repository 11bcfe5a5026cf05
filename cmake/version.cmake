# The one version of the release, from project(): programs, headless-run and the package show it.
# kelvra_version: link it to get KELVRA_VERSION, the version as a C string.
add_library(kelvra_version INTERFACE)
target_compile_definitions(kelvra_version INTERFACE KELVRA_VERSION="${PROJECT_VERSION}")

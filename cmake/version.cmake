# The version, the maker's name, the desktop id and the copyright line, said
# once: project(... VERSION) at the top feeds the About box, --version, the
# Windows version resource and the manifest; the maker's name is where both
# programs keep their settings and journal.
set(TAVORIN_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(TAVORIN_VENDOR Kelvane)
set(TAVORIN_APP_ID org.example.tavorin)
set(TAVORIN_COPYRIGHT "Copyright (C) 2026 the Tavorin developers")
set(TAVORIN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tavorin_version.h.in
               ${TAVORIN_GENERATED_DIR}/tavorin_version.h @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/resources/tavorin.manifest.in
               ${TAVORIN_GENERATED_DIR}/tavorin.manifest @ONLY)

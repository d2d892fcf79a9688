# The help page, the About box's icon and where an installed program finds
# its help. Included by this folder's CMakeLists.txt after tavorin_qt exists.
include(GNUInstallDirs)

target_sources(tavorin_qt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/about_qt.qrc)
# Relative to the program, so an installed tree finds its page under
# whatever prefix it was installed or unpacked to.
file(RELATIVE_PATH TAVORIN_HELP_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/tavorin)
target_compile_definitions(tavorin_qt PRIVATE
  TAVORIN_HELP_FROM_BINDIR="${TAVORIN_HELP_FROM_BINDIR}")

# The page written for Linux (cmake/help_pages.cmake), which also puts it
# beside the program in the build folder.
install(FILES ${TAVORIN_HELP_PAGE_LINUX} DESTINATION ${CMAKE_INSTALL_DATADIR}/tavorin)

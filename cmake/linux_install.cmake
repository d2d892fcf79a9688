# The Qt program installed the freedesktop way, under any prefix: the
# program, its menu entry, icons in the hicolor theme, AppStream metainfo, a
# man page and the licence; and the same as a Debian package through CPack.
# The help page is installed with the Qt backend (platform/qt/extra.cmake).
include(GNUInstallDirs)

set(TAVORIN_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
# The day this version was released; the man page and the metainfo show it.
set(TAVORIN_RELEASE_DATE 2026-12-16)
set(TAVORIN_LINUX_RESOURCES ${PROJECT_SOURCE_DIR}/resources/linux)
set(TAVORIN_ICONS ${PROJECT_SOURCE_DIR}/resources/icons)
set(TAVORIN_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tavorin)

install(TARGETS tavorin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${TAVORIN_LINUX_RESOURCES}/${TAVORIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${TAVORIN_LINUX_RESOURCES}/${TAVORIN_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/linux/${TAVORIN_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/linux/${TAVORIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

foreach(size 16 32 48 256)
  install(FILES ${TAVORIN_ICONS}/app_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${TAVORIN_APP_ID}.png)
endforeach()
install(FILES ${TAVORIN_ICONS}/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TAVORIN_APP_ID}.svg)

# Manual pages are installed compressed, as man-db and Debian expect.
configure_file(${TAVORIN_LINUX_RESOURCES}/tavorin.1.in ${CMAKE_BINARY_DIR}/linux/tavorin.1 @ONLY)
file(ARCHIVE_CREATE OUTPUT ${CMAKE_BINARY_DIR}/linux/tavorin.1.gz
     PATHS ${CMAKE_BINARY_DIR}/linux/tavorin.1 FORMAT raw COMPRESSION GZip COMPRESSION_LEVEL 9)
install(FILES ${CMAKE_BINARY_DIR}/linux/tavorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence as it is, and as the copyright file every Debian package has.
configure_file(${TAVORIN_LINUX_RESOURCES}/copyright.in ${CMAKE_BINARY_DIR}/linux/copyright @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/linux/copyright
        DESTINATION ${TAVORIN_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VENDOR "The Tavorin developers")
set(CPACK_PACKAGE_CONTACT "The Tavorin developers <tavorin@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rename a batch of files into one numbered series")
set(CPACK_PACKAGE_DESCRIPTION
    "Tavorin is a small desktop utility that renames a batch of files into one\n\
numbered series: the folder of the first file, a common name, a number\n\
(padded digits or letters) and each file's own extension. It never\n\
overwrites a file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TAVORIN_HOMEPAGE})
# The libraries the program links come from dpkg-shlibdeps; the X11 and
# Wayland platform plugins Qt loads at run time are not linked, so named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

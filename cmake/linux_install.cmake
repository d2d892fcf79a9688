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

# Compressed as man-db and Debian expect, without the time of the build in
# the gzip header, so the same sources give the same bytes.
function(tavorin_gzip input output)
  execute_process(COMMAND gzip -9 -n -c ${input} OUTPUT_FILE ${output} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${input}: ${failed}")
  endif()
endfunction()

configure_file(${TAVORIN_LINUX_RESOURCES}/tavorin.1.in ${CMAKE_BINARY_DIR}/linux/tavorin.1 @ONLY)
tavorin_gzip(${CMAKE_BINARY_DIR}/linux/tavorin.1 ${CMAKE_BINARY_DIR}/linux/tavorin.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/linux/tavorin.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The licence as it is, and as the copyright file every Debian package has.
configure_file(${TAVORIN_LINUX_RESOURCES}/copyright.in ${CMAKE_BINARY_DIR}/linux/copyright @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/linux/copyright
        DESTINATION ${TAVORIN_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavorin)
set(CPACK_PACKAGE_VENDOR "The Tavorin developers")
set(CPACK_PACKAGE_CONTACT "The Tavorin developers <tavorin@example.org>")
# Version 1.4-1: the program's own version, and the first package of it.
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

# The Debian changelog every package carries, dated the day of the release
# (a changelog's date is RFC 2822, with the day of the week).
string(REPLACE "-" ";" release_day ${TAVORIN_RELEASE_DATE})
list(GET release_day 0 year)
list(GET release_day 1 month)
list(GET release_day 2 day)
math(EXPR month "${month}")  # no leading zero: 08 would read as octal
math(EXPR day "${day}")
# Days from 1970-01-01 to the date: its Julian day number less that of 1970-01-01.
math(EXPR before_march "(14 - ${month}) / 12")
math(EXPR y "${year} + 4800 - ${before_march}")
math(EXPR m "${month} + 12 * ${before_march} - 3")
math(EXPR days "${day} + (153 * ${m} + 2) / 5 + 365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 - 32045 - 2440588")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
math(EXPR noon "${days} * 86400 + 43200")
set(ENV{SOURCE_DATE_EPOCH} ${noon})
string(TIMESTAMP TAVORIN_RELEASE_DATE_RFC2822 "%a, %d %b %Y %H:%M:%S +0000" UTC)
if(DEFINED saved_epoch AND NOT saved_epoch STREQUAL "")
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
configure_file(${TAVORIN_LINUX_RESOURCES}/changelog.Debian.in ${CMAKE_BINARY_DIR}/linux/changelog.Debian
               @ONLY)
tavorin_gzip(${CMAKE_BINARY_DIR}/linux/changelog.Debian ${CMAKE_BINARY_DIR}/linux/changelog.Debian.gz)
# Only the Debian package carries these, with the checker's one exception
# (the reason is in the file): an install by hand is no package. The
# package is every component in one.
install(FILES ${CMAKE_BINARY_DIR}/linux/changelog.Debian.gz DESTINATION ${TAVORIN_DOCDIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${TAVORIN_LINUX_RESOURCES}/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tavorin
        COMPONENT debian EXCLUDE_FROM_ALL)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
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

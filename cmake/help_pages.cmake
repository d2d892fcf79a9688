# Each program's help page, written at build time from the one source both
# share (resources/help/Tavorin.html, its platform passages marked; see
# make_help_page.cmake). Every build writes both pages, so the test that
# each speaks only of its own platform runs wherever the tests run:
#   TAVORIN_HELP_PAGE_WINDOWS   carried inside Tavorin.exe (resources/tavorin.rc)
#   TAVORIN_HELP_PAGE_LINUX     beside the Qt program and its tests, and installed
# Included after version.cmake and before the programs' folders.
set(TAVORIN_HELP_SOURCE ${PROJECT_SOURCE_DIR}/resources/help/Tavorin.html)
set(TAVORIN_HELP_DIR ${TAVORIN_GENERATED_DIR}/help)
set(TAVORIN_HELP_PAGE_WINDOWS ${TAVORIN_HELP_DIR}/windows/Tavorin.html)
set(TAVORIN_HELP_PAGE_LINUX ${TAVORIN_HELP_DIR}/linux/Tavorin.html)

# The Qt help viewer looks beside the executable first, so a build runs with
# its help from the build folder, and the viewer's tests find it there too.
set(TAVORIN_HELP_BESIDE_PROGRAMS "")
if(TAVORIN_QT AND NOT WIN32)
  list(APPEND TAVORIN_HELP_BESIDE_PROGRAMS ${PROJECT_BINARY_DIR}/app/Tavorin.html)
  if(TAVORIN_TESTS)
    list(APPEND TAVORIN_HELP_BESIDE_PROGRAMS ${PROJECT_BINARY_DIR}/tests/about/Tavorin.html)
  endif()
endif()

set(pages "")
foreach(platform windows linux)
  string(TOUPPER ${platform} upper)
  set(page ${TAVORIN_HELP_PAGE_${upper}})
  set(copies "")
  set(outputs ${page})
  if(platform STREQUAL "linux")
    foreach(beside IN LISTS TAVORIN_HELP_BESIDE_PROGRAMS)
      list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy ${page} ${beside})
      list(APPEND outputs ${beside})
    endforeach()
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${TAVORIN_HELP_SOURCE} -DOUTPUT=${page}
            -DPLATFORM=${platform} -DVERSION=${TAVORIN_VERSION}
            -P ${PROJECT_SOURCE_DIR}/cmake/make_help_page.cmake
    ${copies}
    DEPENDS ${TAVORIN_HELP_SOURCE} ${PROJECT_SOURCE_DIR}/cmake/make_help_page.cmake
    COMMENT "Writing the ${platform} help page"
    VERBATIM)
  list(APPEND pages ${outputs})
endforeach()
add_custom_target(tavorin_help_pages ALL DEPENDS ${pages})

# A target whose resources come from resources/tavorin.rc carries the
# Windows page: built first, and the resources compiled again when it changes
# (the resource compiler reports no dependencies of its own).
function(tavorin_carry_help_page target)
  add_dependencies(${target} tavorin_help_pages)
  set_property(SOURCE ${PROJECT_SOURCE_DIR}/resources/tavorin.rc TARGET_DIRECTORY ${target}
               APPEND PROPERTY OBJECT_DEPENDS ${TAVORIN_HELP_PAGE_WINDOWS})
endfunction()

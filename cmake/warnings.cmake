# The warnings every target of ours is built with, said once. GoogleTest
# (built from source in the cross builds) and other code from outside the
# tree keep their own flags: their warnings are not ours to fix.
#
# TAVORIN_WERROR turns them into errors; the presets the test command builds
# (linux, asan, win64, win32) set it, so a warning fails the tests on both
# compilers, while a build with a newer compiler than Debian 12's still
# builds when it is off.
option(TAVORIN_WERROR "Treat compiler warnings as errors" OFF)

add_library(tavorin_warnings INTERFACE)
target_compile_options(tavorin_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion
  $<$<BOOL:${TAVORIN_WERROR}>:-Werror>
  # GCC 12 at -O3 reports a memcpy overlap inside std::string's own
  # operator+ (its bug 105651, fixed in 13); the warning names no line of
  # ours and cannot be answered here.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# Links tavorin_warnings into every target that compiles code and is
# defined in a folder of this tree under DIR, so a new target needs no line
# of its own. Called once, after every add_subdirectory.
function(tavorin_apply_warnings dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE tavorin_warnings)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${subdir}" NORMALIZE ours)
    if(ours)
      tavorin_apply_warnings(${subdir})
    endif()
  endforeach()
endfunction()

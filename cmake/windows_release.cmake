# Packs the shipped Windows program into a zip: the exe stripped of its
# debug sections, a read-me and the licence. The debug sections go into a
# file of their own beside the zip, which the exe names (.gnu_debuglink),
# so a crash report from the field can be read against it.
#
# Run by the `release` target of app/ as
#   cmake -DEXE=... -DOBJCOPY=... -DSTRIP=... -DSOURCE_DIR=... -DREADME=...
#         -DOUT_DIR=... -DNAME=Tavorin-1.4-win32 -P windows_release.cmake
# The licence is looked for when the zip is made, so one added to the tree
# later is packed without a new configure.

foreach(var EXE OBJCOPY STRIP SOURCE_DIR README OUT_DIR NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows_release.cmake needs -D${var}=...")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(REPLACE ";" " " line "${ARGV}")
    message(FATAL_ERROR "failed (${status}): ${line}")
  endif()
endfunction()

set(stage ${OUT_DIR}/${NAME})
set(debugFile ${OUT_DIR}/${NAME}.debug)
set(zip ${OUT_DIR}/${NAME}.zip)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${zip} ${debugFile})
file(MAKE_DIRECTORY ${stage})

run(${OBJCOPY} --only-keep-debug ${EXE} ${debugFile})
run(${STRIP} --strip-all -o ${stage}/Tavorin.exe ${EXE})
# The link names the file only; objcopy reads it for its checksum.
run(${CMAKE_COMMAND} -E chdir ${OUT_DIR}
    ${OBJCOPY} --add-gnu-debuglink=${NAME}.debug ${stage}/Tavorin.exe)

file(COPY_FILE ${README} ${stage}/README.txt)
# Notepad before Windows 10 1809 shows a licence with Unix line ends as one line.
foreach(candidate LICENSE LICENSE.txt LICENSE.md COPYING)
  if(EXISTS ${SOURCE_DIR}/${candidate})
    file(READ ${SOURCE_DIR}/${candidate} licence)
    string(REPLACE "\r\n" "\n" licence "${licence}")
    string(REPLACE "\n" "\r\n" licence "${licence}")
    file(WRITE ${stage}/LICENSE.txt "${licence}")
    break()
  endif()
endforeach()
if(NOT EXISTS ${stage}/LICENSE.txt)
  message(WARNING "no LICENSE in ${SOURCE_DIR}: the zip goes without one")
endif()

file(GLOB packed RELATIVE ${OUT_DIR} ${stage}/*)
run(${CMAKE_COMMAND} -E chdir ${OUT_DIR} ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${packed})
message(STATUS "Release: ${zip} (debug sections in ${debugFile})")

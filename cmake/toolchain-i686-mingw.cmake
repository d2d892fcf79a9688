# Cross build of the native Windows program as 32-bit (i686), the one that
# ships. This machine cannot execute 32-bit code, so no emulator is set: the
# i686 build is compiled and inspected only, and tests run from the x86_64
# build (toolchain-x86_64-mingw.cmake) under Wine.
set(TAVORIN_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_common.cmake)

# Nothing built for 32-bit can run here; keep try_run() from trying.
set(CMAKE_CROSSCOMPILING_EMULATOR "")

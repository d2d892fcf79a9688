# Cross build of the native Windows program as 32-bit (i686) with Debian's
# MinGW-w64 compilers. The posix thread model is required: GoogleTest and our
# own code use std::mutex/std::thread, which the win32 model lacks.
#
# This machine cannot execute 32-bit code, so no emulator is set here: the
# i686 build is compiled and inspected only, and tests run from the x86_64
# build (toolchain-x86_64-mingw.cmake) under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TAVORIN_MINGW_TRIPLE i686-w64-mingw32)

set(CMAKE_C_COMPILER   ${TAVORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TAVORIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe: no libgcc_s/libstdc++/libwinpthread DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Nothing built for 32-bit can run here; keep try_run() from trying.
set(CMAKE_CROSSCOMPILING_EMULATOR "")

# Cross build of the native Windows program as 64-bit (x86_64) with Debian's
# MinGW-w64 compilers. It exists so that the same sources that ship as i686
# can be tested here: the kernel runs 64-bit Wine only. ctest launches every
# test .exe through wine_test_runner.sh (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(TAVORIN_MINGW_TRIPLE x86_64-w64-mingw32)

# posix thread model: GoogleTest and our code need std::mutex/std::thread.
set(CMAKE_C_COMPILER   ${TAVORIN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVORIN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TAVORIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVORIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime, same as the shipped i686 build, so Wine needs no MinGW DLLs
# next to the test executables.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# A list, as CMake expects: add_test(), gtest_add_tests() and
# gtest_discover_tests() all prefix the test command with it.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_test_runner.sh")

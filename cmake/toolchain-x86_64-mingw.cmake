# Cross build of the native Windows program as 64-bit (x86_64). It exists so
# that the same sources that ship as i686 can be tested here: the kernel runs
# 64-bit Wine only.
set(TAVORIN_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw_common.cmake)

# A list, as CMake expects: add_test(), gtest_add_tests() and
# gtest_discover_tests() all prefix the test command with it, so ctest
# launches every test .exe through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine_test_runner.sh")

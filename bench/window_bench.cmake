# The main window's benchmark, for builds that have the Qt program.
if(TARGET tavorin_qt)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(window_bench_qt ${CMAKE_CURRENT_LIST_DIR}/window_bench_qt.cpp)
  target_link_libraries(window_bench_qt PRIVATE tavorin_qt Qt6::Test)
  target_include_directories(window_bench_qt PRIVATE ${TAVORIN_ROOT})
endif()
# The window through long work, pinged as a window manager pings it; it
# starts an X server of its own (xvfb-run) and speaks to it through xcb.
if(TARGET tavorin_qt)
  find_library(TAVORIN_XCB_LIBRARY xcb REQUIRED)
  add_executable(long_work_bench_qt ${CMAKE_CURRENT_LIST_DIR}/long_work_bench_qt.cpp)
  target_link_libraries(long_work_bench_qt PRIVATE tavorin_qt Qt6::Test ${TAVORIN_XCB_LIBRARY})
  target_include_directories(long_work_bench_qt PRIVATE ${TAVORIN_ROOT})
endif()

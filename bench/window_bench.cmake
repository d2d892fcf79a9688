# The main window's benchmark, for builds that have the Qt program.
if(TARGET tavorin_qt)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(window_bench_qt ${CMAKE_CURRENT_LIST_DIR}/window_bench_qt.cpp)
  target_link_libraries(window_bench_qt PRIVATE tavorin_qt Qt6::Test)
  target_include_directories(window_bench_qt PRIVATE ${TAVORIN_ROOT})
endif()

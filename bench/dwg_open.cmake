# Opening the largest sample DWGs end to end: the worker process (the viewer
# executable in worker mode) is started for every open.
vorn_benchmark(dwg_open_bench ${CMAKE_CURRENT_SOURCE_DIR}/dwg_open_bench.cpp DEPS vorn_io vorn_dwg_bridge)
add_dependencies(dwg_open_bench vorn-viewer)
target_compile_definitions(dwg_open_bench PRIVATE
  VORN_VIEWER_EXECUTABLE="$<TARGET_FILE:vorn-viewer>"
  VORN_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")

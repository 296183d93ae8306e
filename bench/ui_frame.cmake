vorn_benchmark(ui_frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/ui_frame_bench.cpp DEPS vorn_ui)
# The benchmark counts how often the canvas drew its offscreen image anew.
target_include_directories(ui_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/ui-view/src)

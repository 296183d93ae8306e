vorn_benchmark(ui_frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/ui_frame_bench.cpp DEPS vorn_ui)

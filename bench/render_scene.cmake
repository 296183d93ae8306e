vorn_benchmark(render_scene_bench ${CMAKE_CURRENT_SOURCE_DIR}/render_scene_bench.cpp DEPS vorn_render)

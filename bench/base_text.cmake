# The base text toolkit: UTF-8 validation and repair, white-space trimming.
vorn_benchmark(base_text_bench ${CMAKE_CURRENT_SOURCE_DIR}/base_text_bench.cpp DEPS vorn_base)

# Single-line and multi-line text layout in the built-in stroke font.
vorn_benchmark(fonts_layout_bench ${CMAKE_CURRENT_SOURCE_DIR}/fonts_layout_bench.cpp DEPS vorn_fonts)

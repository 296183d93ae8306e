# Whole DXF import (tags, sections, passes) on a generated large drawing.
vorn_benchmark(io_import_bench ${CMAKE_CURRENT_SOURCE_DIR}/io_import_bench.cpp DEPS vorn_io)

# Whole DXF import (tags, sections, passes) on generated large drawings, and a
# driver for measuring peak memory with /usr/bin/time.
vorn_benchmark(io_import_bench ${CMAKE_CURRENT_SOURCE_DIR}/io_import_bench.cpp DEPS vorn_io TBB::tbb)
add_executable(io_import_peak ${CMAKE_CURRENT_SOURCE_DIR}/io_import_peak.cpp)
target_link_libraries(io_import_peak PRIVATE vorn_io TBB::tbb)

# The whole DWG read of the largest sample drawings, serial and parallel.
vorn_benchmark(dwg_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/dwg_read_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
target_compile_definitions(dwg_read_bench PRIVATE VORN_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

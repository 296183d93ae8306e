# The DWG worker's conversion of the largest sample DWGs (read, repack of kept
# records, proxy passes, DXF write) in this process, without the worker's start.
vorn_benchmark(dwg_convert_bench ${CMAKE_CURRENT_SOURCE_DIR}/dwg_convert_bench.cpp DEPS vorn_dwg_worker)
target_compile_definitions(dwg_convert_bench PRIVATE VORN_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")

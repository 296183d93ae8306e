# Reading a generated 200,000-entity AC1009 file with the AC1009 reader.
vorn_benchmark(dwg_r12_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/dwg_r12_read_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

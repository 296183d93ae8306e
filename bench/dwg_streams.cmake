# DWG bit streams: primitive reads of the bit reader and the two decompressors.
vorn_benchmark(dwg_streams_bench ${CMAKE_CURRENT_SOURCE_DIR}/dwg_streams_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

# The R2004 LZ77 compressor on the record data of a written drawing, one thread.
vorn_benchmark(codec_lz77_bench ${CMAKE_CURRENT_SOURCE_DIR}/codec_lz77_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

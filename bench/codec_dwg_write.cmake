# Codec DWG writer: a 1,000,000-entity document written as AC1015 and AC1018 files.
vorn_benchmark(codec_dwg_write_bench ${CMAKE_CURRENT_SOURCE_DIR}/codec_dwg_write_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

# Codec DXF writer: a 1,000,000-entity document written as text and binary DXF.
vorn_benchmark(codec_dxf_write_bench ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_write_bench.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

# Tag reader throughput on a generated large ASCII DXF.
vorn_benchmark(dxf_tags_bench ${CMAKE_CURRENT_SOURCE_DIR}/dxf_tags_bench.cpp DEPS vorn_dxf)

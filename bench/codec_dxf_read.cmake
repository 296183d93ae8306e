# Codec DXF reader: the generated 1,000,000-entity ASCII drawing read into the
# codec document, and a driver for measuring its peak memory with /usr/bin/time.
vorn_benchmark(codec_dxf_read_bench ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_read_bench.cpp DEPS kestrand TBB::tbb PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
add_executable(codec_dxf_read_peak ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_read_peak.cpp)
target_link_libraries(codec_dxf_read_peak PRIVATE kestrand TBB::tbb)

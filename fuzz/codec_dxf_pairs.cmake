# The codec's DXF pair streams (text and binary).
vorn_fuzzer(codec_dxf_pairs_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_pairs_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

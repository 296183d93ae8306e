# The codec's DXF entity dispatcher and BLOCKS reader with every entity reader.
vorn_fuzzer(codec_dxf_entities_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_entities_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

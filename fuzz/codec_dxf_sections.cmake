# The codec's DXF section loop over text and binary input, strict and recovering.
vorn_fuzzer(codec_dxf_sections_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_sections_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

# The codec's OBJECTS dispatcher with every object reader.
vorn_fuzzer(codec_dxf_objects_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_dxf_objects_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

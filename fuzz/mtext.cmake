# The codec's MTEXT format parser.
vorn_fuzzer(mtext_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/mtext_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

# The codec's MTEXT format parser.
vorn_fuzzer(mtext_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/mtext_fuzz.cpp DEPS kestrand_internals)

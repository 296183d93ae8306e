# The symbol tables of AC1009 drawings.
vorn_fuzzer(codec_r12_tables_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_r12_tables_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

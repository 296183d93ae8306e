# The AC1009 (R12) DWG reader over a whole file.
vorn_fuzzer(codec_r12_dwg_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/codec_r12_dwg_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

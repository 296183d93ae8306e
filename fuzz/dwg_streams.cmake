# DWG bit streams: the bit reader and merged reader on arbitrary bytes, each
# decompressor (R2004, R2007 with its page reader), and the readers of data
# embedded in records (compound files, VBA, property sets, extended data, blobs).
vorn_fuzzer(dwg_bit_reader_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_bit_reader_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
vorn_fuzzer(dwg_decompress_ac18_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_decompress_ac18_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
vorn_fuzzer(dwg_decompress_ac21_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_decompress_ac21_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
vorn_fuzzer(dwg_embedded_data_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_embedded_data_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

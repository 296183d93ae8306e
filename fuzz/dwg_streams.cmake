# DWG bit streams: the bit reader and merged reader on arbitrary bytes, and each
# decompressor (R2004, R2007 with its page reader) on arbitrary streams.
vorn_fuzzer(dwg_bit_reader_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_bit_reader_fuzz.cpp DEPS kestrand)
vorn_fuzzer(dwg_decompress_ac18_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_decompress_ac18_fuzz.cpp DEPS kestrand)
vorn_fuzzer(dwg_decompress_ac21_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_decompress_ac21_fuzz.cpp DEPS kestrand)

# The restores of round-trip records after a read (visual-style values, the
# history reference of a surface) on XRECORD values made from arbitrary bytes,
# and the small text parsers shared by the readers.
vorn_fuzzer(roundtrip_restore_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/roundtrip_restore_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

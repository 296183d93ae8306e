# DWG entity body readers on arbitrary record streams.
vorn_fuzzer(dwg_entity_readers_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_entity_readers_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})

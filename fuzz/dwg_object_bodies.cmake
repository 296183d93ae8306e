# The DWG object body readers (dictionaries, styles, layouts, dynamic blocks,
# the class-name readers with each known name) on arbitrary streams.
vorn_fuzzer(dwg_object_bodies_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dwg_object_bodies_fuzz.cpp DEPS kestrand PRIVATE_INCLUDES ${KESTRAND_PRIVATE_INCLUDES})
